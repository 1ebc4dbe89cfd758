// The vector escape loop shared by the SSE2, AVX2 and AVX-512 kernels. Each
// kernel file includes it inside its own instruction-set region, after every
// other header, so that nothing but this loop is compiled for that
// instruction set (and nothing of it can be shared with code that runs on
// other CPUs). Not a standalone header.
//
// Each lane of each vector carries one sample; the arithmetic is that of
// quadraticEscapeCount, operation for operation, so the counts are the same
// bits. A lane whose sample stops is refilled with the next sample of the
// column, or of the next column of the run: in the registers themselves,
// the next rows expanded into the lanes that stopped and the other lanes
// left as they are, or lane by lane in memory, the vector stored and loaded
// again. Finiteness is looked at only when a sample stops: with finite
// inputs an overflow makes |z|^2 infinite by the following step at the
// latest, so the sample stops there with a value that is not finite.
//
// With cycle detection each lane also keeps a saved state, and every
// kCompareEvery steps the loop compares both coordinates with it; a lane
// whose z repeats its saved state bit for bit ends with the limit + 1. All
// lanes save their states at once, every kSaveEvery steps, without leaving
// the loop: leaving costs as much as dozens of steps, so it is left only for
// lanes that stopped or really repeat. A cycle is seen within about two
// such spans of the orbit reaching it when a common multiple of its period
// and kCompareEvery is at most kSaveEvery; longer cycles go unseen, which
// only costs time: a repeat seen is always real.
//
// The loop compares doubles; the bits decide when the lane is looked at.
// They differ only where -0 meets +0 (a NaN equals nothing). A new sample's
// saved state is a NaN until the next save, and a parked lane is left out of
// the stop mask, since its zero would repeat for ever. Once orbits end
// early, the run's last long samples would keep every vector stepping for
// lanes with nothing left to do: when they fit in one vector, a one-vector
// set takes them over.
//
// A trait struct Vec gives the instruction set: Reg, kLanes, the arithmetic,
// and Mask, what a comparison gives, turned into lane bits (bit l for lane
// l) by bits(). Without kHoldStopped a lane that stops is refilled lane by
// lane in memory (steps()). With it, the lanes that stopped are held and
// refilled in the registers (heldSteps(), in quadraticheldloop.h, which
// such a kernel includes after this file); that needs select(), keep(),
// expandLoad(), notFinite(), laneCount(), addIn(), belowIn(), sameBitsIn()
// and a LaneBook that keeps the lanes' samples, starts and step counts.

namespace {

// Steps of the loop between two saves of every lane's state, and between two
// comparisons with it. Saves at multiples of the comparisons' spacing make
// every gap compared a multiple of it, so a cycle is seen at a gap that is
// a common multiple of its period and kCompareEvery, up to kSaveEvery.
constexpr std::int64_t kSaveEvery = kVectorCycleSaveEvery;
constexpr std::int64_t kCompareEvery = 4;
static_assert(kSaveEvery % kCompareEvery == 0);

template <class Vec, int Vectors, bool DetectCycles>
class QuadraticLanes {
public:
    QuadraticLanes(const QuadraticColumn &column, std::int32_t *counts)
        : column_(column), counts_(counts), limit_(column.limit)
    {
        if (column.columns > 0)
            columnStarts(column.columnValue(0));
        for (int v = 0; v < Vectors; ++v) {
            for (int l = 0; l < kLanes; ++l) {
                re_.v[v][l] = im_.v[v][l] = cr_.v[v][l] = ci_.v[v][l] = 0.0;
                savedRe_.v[v][l] = savedIm_.v[v][l] = __builtin_nan("");
                start_[v][l] = 0;
                sample_[v][l] = -1;
            }
            live_[v] = 0;
            vectorEvent_[v] = kNever;
        }
    }

    bool run()
    {
        const Outcome outcome = steps();
        if constexpr (DetectCycles && Vectors > 1) {
            if (outcome == Outcome::Narrow) {
                QuadraticLanes<Vec, 1, DetectCycles> tail(column_, counts_);
                tail.adopt(*this);
                return tail.steps() == decltype(tail)::Outcome::Done;
            }
        }
        return outcome == Outcome::Done;
    }

private:
    template <class, int, bool>
    friend class QuadraticLanes;
    using Reg = typename Vec::Reg;
    enum class Outcome { Running, Done, Overflow, Narrow };
    static constexpr int kLanes = Vec::kLanes;
    static constexpr int kAllLanes = (1 << kLanes) - 1;
    static constexpr std::int64_t kNever = INT64_MAX;
    static constexpr bool kHoldStopped = requires { requires Vec::kHoldStopped; };
    // Lanes held before the loop is left for them. A visit costs about the
    // same for one lane as for a vector's worth, and a held lane's steps are
    // lost. Of 1 to 16 (of 32 lanes in flight), a vector's worth gave orbits
    // that end after a few dozen steps the most, and long ones within a few
    // per cent of their best.
    static constexpr int kHeldBeforeVisit = 8;

    // Runs the lanes until every sample has its count, one overflowed, or
    // (with the cycle check) the column's last samples fit in one vector.
    // Lanes that carry no sample on entry take the column's next ones.
    Outcome steps()
    {
        if constexpr (kHoldStopped)
            return heldSteps();
        Reg vre[Vectors], vim[Vectors], vcr[Vectors], vci[Vectors], vmag[Vectors];
#pragma GCC unroll 8
        for (int v = 0; v < Vectors; ++v) {
            for (int m = kAllLanes & ~live_[v]; m != 0; m &= m - 1)
                fillLane(v, __builtin_ctz(m));
            vre[v] = Vec::load(re_.v[v]);
            vim[v] = Vec::load(im_.v[v]);
            vcr[v] = Vec::load(cr_.v[v]);
            vci[v] = Vec::load(ci_.v[v]);
        }
        if (activeLanes_ == 0)
            return Outcome::Done;
        nextEvent_ = earliestEvent();
        const Reg two = Vec::broadcast(2.0);
        const Reg ten = Vec::broadcast(10.0);

        // The member counters would be stored on every step; keep them local.
        std::int64_t step = step_;
        std::int64_t nextSave = (step / kSaveEvery + 1) * kSaveEvery;
        // One step of every vector; Outcome::Running unless the lanes are
        // done. Compare: the step ends at a multiple of kCompareEvery.
        const auto stepOnce = [&](auto compare) __attribute__((always_inline)) {
            int stopped[Vectors];
            int anyStopped = 0;
#pragma GCC unroll 8
            for (int v = 0; v < Vectors; ++v) {
                const Reg sr = Vec::mul(vre[v], vre[v]);
                const Reg si = Vec::mul(vim[v], vim[v]);
                const Reg newRe = Vec::add(Vec::sub(sr, si), vcr[v]);
                const Reg newIm = Vec::add(Vec::mul(Vec::mul(two, vre[v]), vim[v]), vci[v]);
                vmag[v] = Vec::add(sr, si);
                vre[v] = newRe;
                vim[v] = newIm;
                if constexpr (decltype(compare)::value) {
                    const auto repeats =
                        Vec::both(Vec::equal(newRe, Vec::load(savedRe_.v[v])),
                                  Vec::equal(newIm, Vec::load(savedIm_.v[v])));
                    stopped[v] =
                        Vec::bits(Vec::either(Vec::atLeast(vmag[v], ten), repeats)) & live_[v];
                } else {
                    stopped[v] = Vec::bits(Vec::atLeast(vmag[v], ten));
                }
                anyStopped |= stopped[v];
            }
            ++step;
            if (anyStopped != 0 || step == nextEvent_) [[unlikely]] {
                // Only the vectors with a flagged lane, or with a lane that
                // may have reached its limit.
                step_ = step;
#pragma GCC unroll 8
                for (int v = 0; v < Vectors; ++v) {
                    if (stopped[v] == 0 && step != vectorEvent_[v])
                        continue;
                    Vec::store(re_.v[v], vre[v]);
                    Vec::store(im_.v[v], vim[v]);
                    Vec::store(mag_.v[v], vmag[v]);
                    if (!visitLanes(v, stopped[v]))
                        return Outcome::Overflow;
                    vre[v] = Vec::load(re_.v[v]);
                    vim[v] = Vec::load(im_.v[v]);
                    vcr[v] = Vec::load(cr_.v[v]);
                    vci[v] = Vec::load(ci_.v[v]);
                }
                if (const Outcome o = afterVisits(vre, vim, vcr, vci); o != Outcome::Running)
                    return o;
            }
            saveWhenDue(compare, step, nextSave, vre, vim);
            return Outcome::Running;
        };
        using Plain = std::false_type;
        using Compare = std::true_type;
        if constexpr (DetectCycles) {
            // A narrower set takes over at any step.
            while (step % kCompareEvery != 0)
                if (const Outcome o = stepOnce(Plain{}); o != Outcome::Running)
                    return o;
            for (;;) {
#pragma GCC unroll 8
                for (int u = 1; u < kCompareEvery; ++u)
                    if (const Outcome o = stepOnce(Plain{}); o != Outcome::Running)
                        return o;
                if (const Outcome o = stepOnce(Compare{}); o != Outcome::Running)
                    return o;
            }
        } else {
            for (;;)
                if (const Outcome o = stepOnce(Plain{}); o != Outcome::Running)
                    return o;
        }
    }

    // steps() where a lane that stops is held, and its refill in the
    // registers; in quadraticheldloop.h, for the kernels that hold.
    Outcome heldSteps();
    template <class Ints>
    [[gnu::always_inline]] bool visitHeld(int v, typename Vec::Mask &run, Reg &re, Reg &im,
                                          Reg &cr, Reg &ci, Reg mag, Ints &k, Reg ten);
    [[gnu::always_inline]] void refill(int v, int freed, Reg &re, Reg &im, Reg &cr, Reg &ci);
    static int lowestLanes(int lanes, int n);

    struct alignas(64) Lanes {
        double v[Vectors][kLanes];
    };

    // What follows a step's visits: Done once no lane runs; Narrow, the lanes
    // stored, once the column's last samples fit in one vector (with the
    // cycle check); else Running towards the next event.
    [[gnu::always_inline]] Outcome afterVisits(const Reg *re, const Reg *im, const Reg *cr,
                                               const Reg *ci)
    {
        if (activeLanes_ == 0)
            return Outcome::Done;
        if constexpr (DetectCycles && Vectors > 1) {
            if (next_ == samples_ && activeLanes_ <= kLanes) {
                storeLanes(re, im, cr, ci);
                return Outcome::Narrow;
            }
        }
        nextEvent_ = earliestEvent();
        return Outcome::Running;
    }

    // After the visits: they compare with the saved states, and a state
    // saved at this step would repeat itself.
    template <class Compare>
    [[gnu::always_inline]] void saveWhenDue(Compare, std::int64_t step, std::int64_t &nextSave,
                                            const Reg *re, const Reg *im)
    {
        if constexpr (Compare::value) {
            if (step == nextSave) {
                saveStates(re, im);
                nextSave += kSaveEvery;
            }
        }
    }

    // The registers' lanes into memory, where a narrower set takes them over.
    [[gnu::always_inline]] void storeLanes(const Reg *re, const Reg *im, const Reg *cr,
                                           const Reg *ci)
    {
#pragma GCC unroll 8
        for (int v = 0; v < Vectors; ++v) {
            Vec::store(re_.v[v], re[v]);
            Vec::store(im_.v[v], im[v]);
            Vec::store(cr_.v[v], cr[v]);
            Vec::store(ci_.v[v], ci[v]);
        }
    }

    // Every lane's state, for the cycle check's comparisons to come.
    [[gnu::always_inline]] void saveStates(const Reg *re, const Reg *im)
    {
#pragma GCC unroll 8
        for (int v = 0; v < Vectors; ++v) {
            Vec::store(savedRe_.v[v], re[v]);
            Vec::store(savedIm_.v[v], im[v]);
        }
    }

    std::int64_t earliestEvent() const
    {
        std::int64_t e = vectorEvent_[0];
        for (int v = 1; v < Vectors; ++v)
            if (vectorEvent_[v] < e)
                e = vectorEvent_[v];
        return e;
    }

    // The next sample is the first of the next column.
    void nextColumnStarts()
    {
        nextRow_ = 0;
        if (++nextColumn_ < column_.columns)
            columnStarts(column_.columnValue(nextColumn_));
    }

    void columnStarts(double value)
    {
        nextValue_ = value;
        freshRe_ = column_.rowsAreStartIm ? value : column_.re;
        freshCr_ = column_.rowsAreStartIm ? column_.cr : value;
    }

    // The same lane by lane in memory, which pays where a vector has few
    // lanes: vector v's registers are stored, the flagged lanes (or, when a
    // lane may have reached its limit, all of them) looked at and refilled,
    // and the registers loaded again.
    [[gnu::always_inline]] bool visitLanes(int v, int flagged)
    {
        if (step_ != vectorEvent_[v]) {
            for (; flagged != 0; flagged &= flagged - 1)
                if (visitLane(v, __builtin_ctz(flagged)) == LaneVisit::Overflow)
                    return false;
            return true;
        }
        vectorEvent_[v] = kNever;
        for (int l = 0; l < kLanes; ++l) {
            const LaneVisit visit = visitLane(v, l);
            if (visit == LaneVisit::Overflow)
                return false;
            if (visit == LaneVisit::Running && start_[v][l] + limit_ < vectorEvent_[v])
                vectorEvent_[v] = start_[v][l] + limit_;
        }
        return true;
    }

    enum class LaneVisit { Running, Finished, Overflow };
    [[gnu::always_inline]] LaneVisit visitLane(int v, int l)
    {
        if (sample_[v][l] < 0)
            return LaneVisit::Finished;
        const std::int64_t k = step_ - start_[v][l];
        const bool escaped = mag_.v[v][l] >= 10.0;
        if (escaped || k == limit_) [[unlikely]] {
            if (!__builtin_isfinite(re_.v[v][l]) || !__builtin_isfinite(im_.v[v][l])
                || !__builtin_isfinite(mag_.v[v][l]))
                return LaneVisit::Overflow;
            finishLane(v, l, escaped ? k : limit_ + 1);
            return LaneVisit::Finished;
        }
        if (DetectCycles && sameBits(re_.v[v][l], savedRe_.v[v][l])
            && sameBits(im_.v[v][l], savedIm_.v[v][l])) [[unlikely]] {
            if (column_.repeatsFound)
                ++*column_.repeatsFound;
            finishLane(v, l, limit_ + 1);
            return LaneVisit::Finished;
        }
        return LaneVisit::Running;
    }

    [[gnu::always_inline]] void finishLane(int v, int l, std::int64_t count)
    {
        counts_[sample_[v][l]] = static_cast<std::int32_t>(count);
        --activeLanes_;
        fillLane(v, l);
    }

    // Loads the next sample into the lane, or parks the lane at zero.
    [[gnu::always_inline]] void fillLane(int v, int l)
    {
        savedRe_.v[v][l] = savedIm_.v[v][l] = __builtin_nan("");
        if (next_ < samples_) {
            const double row = column_.rows[nextRow_];
            re_.v[v][l] = freshRe_;
            cr_.v[v][l] = freshCr_;
            if (column_.rowsAreStartIm) {
                im_.v[v][l] = row;
                ci_.v[v][l] = column_.ci;
            } else {
                im_.v[v][l] = column_.im;
                ci_.v[v][l] = row;
            }
            start_[v][l] = step_;
            sample_[v][l] = next_++;
            if (++nextRow_ == column_.count) [[unlikely]]
                nextColumnStarts();
            ++activeLanes_;
            live_[v] |= 1 << l;
            if (step_ + limit_ < vectorEvent_[v])
                vectorEvent_[v] = step_ + limit_;
        } else {
            re_.v[v][l] = im_.v[v][l] = cr_.v[v][l] = ci_.v[v][l] = 0.0;
            sample_[v][l] = -1;
            live_[v] &= ~(1 << l);
        }
    }

    static bool sameBits(double a, double b)
    {
        return __builtin_bit_cast(std::uint64_t, a) == __builtin_bit_cast(std::uint64_t, b);
    }

    // Takes over the lanes still running in a wider set, at its step.
    template <int Wide>
    void adopt(const QuadraticLanes<Vec, Wide, DetectCycles> &wide)
    {
        step_ = wide.step_;
        next_ = wide.next_;
        nextRow_ = wide.nextRow_;
        nextColumn_ = wide.nextColumn_;
        columnStarts(wide.nextValue_);
        int l = 0;
        for (int v = 0; v < Wide; ++v) {
            for (int w = 0; w < kLanes; ++w) {
                if (wide.sample_[v][w] < 0)
                    continue;
                re_.v[0][l] = wide.re_.v[v][w];
                im_.v[0][l] = wide.im_.v[v][w];
                cr_.v[0][l] = wide.cr_.v[v][w];
                ci_.v[0][l] = wide.ci_.v[v][w];
                savedRe_.v[0][l] = wide.savedRe_.v[v][w];
                savedIm_.v[0][l] = wide.savedIm_.v[v][w];
                start_[0][l] = wide.start_[v][w];
                sample_[0][l] = wide.sample_[v][w];
                live_[0] |= 1 << l;
                ++activeLanes_;
                if (start_[0][l] + limit_ < vectorEvent_[0])
                    vectorEvent_[0] = start_[0][l] + limit_;
                ++l;
            }
        }
    }

    const QuadraticColumn &column_;
    std::int32_t *counts_;
    const std::int64_t limit_;
    const int samples_ = column_.samples();
    // The registers' lanes on entry to steps() and on leaving it for a
    // narrower set, or for a visit lane by lane; the saved states of the
    // cycle check.
    Lanes re_, im_, cr_, ci_, mag_, savedRe_, savedIm_;
    alignas(64) std::int64_t start_[Vectors][kLanes];
    alignas(64) std::int64_t sample_[Vectors][kLanes];  // -1: parked
    int live_[Vectors];  // bit l: lane l carries a sample
    std::int64_t step_ = 0;
    std::int64_t vectorEvent_[Vectors];
    std::int64_t nextEvent_ = kNever;
    int next_ = 0;  // the next sample, and its place in the run
    int nextRow_ = 0;
    int nextColumn_ = 0;
    double nextValue_ = 0.0;  // re or cr of nextColumn_, and its samples' start and constant
    double freshRe_ = 0.0;
    double freshCr_ = 0.0;
    int activeLanes_ = 0;
};

} // namespace
