// The vector escape loop shared by the SSE2 and AVX2 kernels. Each kernel
// file includes it inside its own instruction-set region, after every other
// header, so that nothing but this loop is compiled for that instruction set
// (and nothing of it can be shared with code that runs on other CPUs). Not a
// standalone header.
//
// Each lane of each vector carries one sample; the arithmetic is that of
// quadraticEscapeCount, operation for operation, so the counts are the same
// bits. A lane whose sample stops is refilled with the column's next sample.
// Finiteness is looked at only when a sample stops: with finite inputs an
// overflow makes |z|^2 infinite by the following step at the latest, so the
// sample stops there with a value that is not finite.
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
// early, the column's last long samples would keep every vector stepping
// for lanes with nothing left to do: when they fit in one vector, a
// one-vector set takes them over.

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
    }

    bool run()
    {
        for (int v = 0; v < Vectors; ++v) {
            vectorEvent_[v] = kNever;
            live_[v] = 0;
            for (int l = 0; l < kLanes; ++l)
                fillLane(v, l);
            if (vectorEvent_[v] < nextEvent_)
                nextEvent_ = vectorEvent_[v];
        }
        if (activeLanes_ == 0)
            return true;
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

    // Runs the lanes until every sample has its count, one overflowed, or
    // (with the cycle check) the column's last samples fit in one vector.
    Outcome steps()
    {
        Reg vre[Vectors], vim[Vectors], vcr[Vectors], vci[Vectors], vmag[Vectors];
#pragma GCC unroll 8
        for (int v = 0; v < Vectors; ++v)
            loadVector(v, vre[v], vim[v], vcr[v], vci[v]);
        const Reg two = Vec::broadcast(2.0);
        const Reg ten = Vec::broadcast(10.0);

        // The member counters would be stored on every step; keep them local.
        std::int64_t step = step_;
        std::int64_t nextSave = (step / kSaveEvery + 1) * kSaveEvery;
        // One step of every vector; Outcome::Running unless the lanes are
        // done. Compare: the step ends at a multiple of kCompareEvery.
        const auto stepOnce = [&](auto compare) __attribute__((always_inline)) {
            int stopped[Vectors];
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
                    const Reg repeats =
                        Vec::bitAnd(Vec::equal(newRe, Vec::load(savedRe_.v[v])),
                                    Vec::equal(newIm, Vec::load(savedIm_.v[v])));
                    stopped[v] =
                        Vec::mask(Vec::bitOr(Vec::atLeast(vmag[v], ten), repeats)) & live_[v];
                } else {
                    stopped[v] = Vec::mask(Vec::atLeast(vmag[v], ten));
                }
            }
            ++step;
            int anyStopped = 0;
#pragma GCC unroll 8
            for (int v = 0; v < Vectors; ++v)
                anyStopped |= stopped[v];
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
                    loadVector(v, vre[v], vim[v], vcr[v], vci[v]);
                }
                if (activeLanes_ == 0)
                    return Outcome::Done;
                if constexpr (DetectCycles && Vectors > 1) {
                    if (next_ == column_.count && activeLanes_ <= kLanes) {
                        for (int v = 0; v < Vectors; ++v) {
                            Vec::store(re_.v[v], vre[v]);
                            Vec::store(im_.v[v], vim[v]);
                        }
                        return Outcome::Narrow;
                    }
                }
                nextEvent_ = vectorEvent_[0];
                for (int v = 1; v < Vectors; ++v)
                    if (vectorEvent_[v] < nextEvent_)
                        nextEvent_ = vectorEvent_[v];
            }
            // After the visits: they compare with the saved states, and a
            // state saved at this step would repeat itself.
            if constexpr (decltype(compare)::value) {
                if (step == nextSave) {
#pragma GCC unroll 8
                    for (int v = 0; v < Vectors; ++v) {
                        Vec::store(savedRe_.v[v], vre[v]);
                        Vec::store(savedIm_.v[v], vim[v]);
                    }
                    nextSave += kSaveEvery;
                }
            }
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

    static constexpr int kLanes = Vec::kLanes;
    static constexpr std::int64_t kNever = INT64_MAX;
    struct alignas(64) Lanes {
        double v[Vectors][kLanes];
    };

    void loadVector(int v, Reg &re, Reg &im, Reg &cr, Reg &ci) const
    {
        re = Vec::load(re_.v[v]);
        im = Vec::load(im_.v[v]);
        cr = Vec::load(cr_.v[v]);
        ci = Vec::load(ci_.v[v]);
    }

    // Writes the counts of vector v's samples that ended at this step and
    // refills their lanes; false if a sample went beyond the double range.
    // Only the lanes the loop flagged, unless a lane may have reached its
    // limit: then every lane, and the vector's next event is worked out
    // anew. Otherwise a refill only ever brings it forward, and an event
    // left early by a finished lane costs one needless visit. Inlined: a
    // call would make the loop spill every vector register around it.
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

    // Takes over the lanes still running in a wider set, at its step.
    template <int Wide>
    void adopt(const QuadraticLanes<Vec, Wide, DetectCycles> &wide)
    {
        step_ = wide.step_;
        next_ = wide.next_;
        vectorEvent_[0] = kNever;
        live_[0] = 0;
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
        for (; l < kLanes; ++l)
            fillLane(0, l);  // parks it: the column has no samples left
        nextEvent_ = vectorEvent_[0];
    }

    [[gnu::always_inline]] void finishLane(int v, int l, std::int64_t count)
    {
        counts_[sample_[v][l]] = static_cast<std::int32_t>(count);
        --activeLanes_;
        fillLane(v, l);
    }

    // Loads the column's next sample into the lane, or parks the lane at
    // zero, which stays zero and never stops.
    [[gnu::always_inline]] void fillLane(int v, int l)
    {
        savedRe_.v[v][l] = savedIm_.v[v][l] = __builtin_nan("");
        if (next_ < column_.count) {
            const double row = column_.rows[next_];
            re_.v[v][l] = column_.re;
            im_.v[v][l] = column_.rowsAreStartIm ? row : column_.im;
            cr_.v[v][l] = column_.cr;
            ci_.v[v][l] = column_.rowsAreStartIm ? column_.ci : row;
            start_[v][l] = step_;
            sample_[v][l] = next_++;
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

    const QuadraticColumn &column_;
    std::int32_t *counts_;
    const std::int64_t limit_;
    Lanes re_, im_, cr_, ci_, mag_, savedRe_, savedIm_;
    std::int64_t start_[Vectors][kLanes];
    int sample_[Vectors][kLanes];
    int live_[Vectors];  // bit l: lane l carries a sample
    std::int64_t step_ = 0;
    std::int64_t vectorEvent_[Vectors];
    std::int64_t nextEvent_ = kNever;
    int next_ = 0;
    int activeLanes_ = 0;
};

} // namespace
