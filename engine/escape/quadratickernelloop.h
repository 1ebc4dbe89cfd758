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
// With cycle detection each lane also keeps a saved state, as CycleWatch
// does: the lane's sample ends with the limit + 1 once its z repeats the
// saved one bit for bit. The state is saved first at step 128 of the
// lane's sample, then each time the steps since the start have doubled, not
// from step 1 as in CycleWatch: a save takes the lane's vector out of the
// loop, which costs as much as dozens of steps, most samples that escape do
// so within 128 steps, and few orbits settle into their cycle bit for bit
// much sooner. A save may come up to a quarter early, when the vector is
// out of the loop for another lane anyway. Leaving out a comparison
// only delays a detection: a repeat seen is always real.
//
// The loop only compares re with the saved re, as doubles, to find
// a lane worth a closer look; the bits of both coordinates decide. The saved
// state is finite (had it not been, |z|^2 would have stopped the sample at
// the step after it), so the prefilter sees every repeat. A lane it lets
// through needlessly is not compared in the loop again until the gap to the
// saved state has doubled, or its next save.

namespace {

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
            for (int l = 0; l < kLanes; ++l)
                fillLane(v, l);
            if (vectorEvent_[v] < nextEvent_)
                nextEvent_ = vectorEvent_[v];
        }
        if (activeLanes_ == 0)
            return true;
        return steps();
    }

private:
    using Reg = typename Vec::Reg;
    // Runs the lanes until every sample has its count (true) or one
    // overflowed (false).
    bool steps()
    {
        Reg vre[Vectors], vim[Vectors], vcr[Vectors], vci[Vectors], vmag[Vectors];
        Reg vsavedRe[Vectors];
#pragma GCC unroll 8
        for (int v = 0; v < Vectors; ++v)
            loadVector(v, vre[v], vim[v], vcr[v], vci[v], vsavedRe[v]);
        const Reg two = Vec::broadcast(2.0);
        const Reg ten = Vec::broadcast(10.0);

        // The member counters would be stored on every step; keep them local.
        std::int64_t step = step_;
        for (;;) {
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
                if constexpr (DetectCycles)
                    stopped[v] = Vec::mask(Vec::bitOr(Vec::atLeast(vmag[v], ten),
                                                      Vec::equal(newRe, vsavedRe[v])));
                else
                    stopped[v] = Vec::mask(Vec::atLeast(vmag[v], ten));
            }
            ++step;
            int anyStopped = 0;
#pragma GCC unroll 8
            for (int v = 0; v < Vectors; ++v)
                anyStopped |= stopped[v];
            if (anyStopped == 0 && step != nextEvent_) [[likely]]
                continue;

            // Only the vectors with a flagged lane, or with a lane that may
            // have reached its limit or a step where its state is saved.
            step_ = step;
#pragma GCC unroll 8
            for (int v = 0; v < Vectors; ++v) {
                if (stopped[v] == 0 && step != vectorEvent_[v])
                    continue;
                Vec::store(re_.v[v], vre[v]);
                Vec::store(im_.v[v], vim[v]);
                Vec::store(mag_.v[v], vmag[v]);
                if (!visitLanes(v))
                    return false;
                loadVector(v, vre[v], vim[v], vcr[v], vci[v], vsavedRe[v]);
            }
            if (activeLanes_ == 0)
                return true;
            nextEvent_ = vectorEvent_[0];
            for (int v = 1; v < Vectors; ++v)
                if (vectorEvent_[v] < nextEvent_)
                    nextEvent_ = vectorEvent_[v];
        }
    }

    static constexpr int kLanes = Vec::kLanes;
    static constexpr std::int64_t kNever = INT64_MAX;
    static constexpr std::int64_t kFirstSave = kFirstVectorCycleSave;
    struct alignas(64) Lanes {
        double v[Vectors][kLanes];
    };

    void loadVector(int v, Reg &re, Reg &im, Reg &cr, Reg &ci, Reg &savedRe) const
    {
        re = Vec::load(re_.v[v]);
        im = Vec::load(im_.v[v]);
        cr = Vec::load(cr_.v[v]);
        ci = Vec::load(ci_.v[v]);
        if constexpr (DetectCycles)
            savedRe = Vec::load(armedRe_.v[v]);
    }

    // Writes the counts of vector v's samples that ended at this step and
    // refills their lanes, saves the states due and works out the vector's
    // next event; false if a sample went beyond the double range. Inlined:
    // a call would make the loop spill every vector register around it.
    [[gnu::always_inline]] bool visitLanes(int v)
    {
        vectorEvent_[v] = kNever;
        for (int l = 0; l < kLanes; ++l) {
            if (sample_[v][l] < 0)
                continue;
            const bool escaped = mag_.v[v][l] >= 10.0;
            if (escaped || step_ == laneEvent_[v][l]
                || (DetectCycles
                    && (step_ >= saveFrom_[v][l] || sameBits(re_.v[v][l], armedRe_.v[v][l]))))
                [[unlikely]] {
                if (!visitLane(v, l, escaped))
                    return false;
            } else if (laneEvent_[v][l] < vectorEvent_[v]) {
                vectorEvent_[v] = laneEvent_[v][l];
            }
        }
        return true;
    }

    // A lane that escaped, reached an event or may repeat its saved state.
    [[gnu::always_inline]] bool visitLane(int v, int l, bool escaped)
    {
        const std::int64_t k = step_ - start_[v][l];
        if (escaped || k == limit_) {
            if (!__builtin_isfinite(re_.v[v][l]) || !__builtin_isfinite(im_.v[v][l])
                || !__builtin_isfinite(mag_.v[v][l]))
                return false;
            finishLane(v, l, escaped ? k : limit_ + 1);
            return true;
        }
        if constexpr (DetectCycles) {
            if (watched_[v][l] && sameBits(re_.v[v][l], savedRe_.v[v][l])) {
                if (sameBits(im_.v[v][l], savedIm_.v[v][l])) {
                    finishLane(v, l, limit_ + 1);
                    return true;
                }
                // Typically re has settled and im not yet, and the loop
                // would bring the lane here at every step: it compares the
                // lane again from twice this gap on, or from its next save.
                armedRe_.v[v][l] = __builtin_nan("");
                rearm_[v][l] = 2 * k - savedAt_[v][l];
            } else if (k == rearm_[v][l]) {
                armedRe_.v[v][l] = savedRe_.v[v][l];
                rearm_[v][l] = kNever;
            }
            if (step_ >= saveFrom_[v][l]) {
                watched_[v][l] = true;
                savedRe_.v[v][l] = armedRe_.v[v][l] = re_.v[v][l];
                savedIm_.v[v][l] = im_.v[v][l];
                savedAt_[v][l] = k;
                nextSave_[v][l] = 2 * k;
                saveFrom_[v][l] = start_[v][l] + earliestSave(2 * k);
                rearm_[v][l] = kNever;
            }
        }
        noteEvent(v, l);
        return true;
    }

    [[gnu::always_inline]] void finishLane(int v, int l, std::int64_t count)
    {
        counts_[sample_[v][l]] = static_cast<std::int32_t>(count);
        --activeLanes_;
        if constexpr (DetectCycles)
            watched_[v][l] = false;
        fillLane(v, l);
    }

    // Loads the column's next sample into the lane, or parks the lane at
    // zero, which stays zero and never stops. Until its first save the
    // loop compares the lane's re with a NaN, which equals nothing.
    [[gnu::always_inline]] void fillLane(int v, int l)
    {
        if (next_ < column_.count) {
            const double row = column_.rows[next_];
            re_.v[v][l] = column_.re;
            im_.v[v][l] = column_.rowsAreStartIm ? row : column_.im;
            cr_.v[v][l] = column_.cr;
            ci_.v[v][l] = column_.rowsAreStartIm ? column_.ci : row;
            if constexpr (DetectCycles) {
                armedRe_.v[v][l] = __builtin_nan("");
                nextSave_[v][l] = kFirstSave;
                saveFrom_[v][l] = step_ + earliestSave(kFirstSave);
                rearm_[v][l] = kNever;
            }
            start_[v][l] = step_;
            sample_[v][l] = next_++;
            ++activeLanes_;
            noteEvent(v, l);
        } else {
            re_.v[v][l] = im_.v[v][l] = cr_.v[v][l] = ci_.v[v][l] = 0.0;
            armedRe_.v[v][l] = __builtin_nan("");
            sample_[v][l] = -1;
        }
    }

    // The loop must stop at the step where the earliest lane reaches its
    // limit or, with cycle detection, its next save or re-arming.
    [[gnu::always_inline]] void noteEvent(int v, int l)
    {
        std::int64_t event = limit_;
        if (DetectCycles) {
            if (nextSave_[v][l] < event)
                event = nextSave_[v][l];
            if (rearm_[v][l] < event)
                event = rearm_[v][l];
        }
        event += start_[v][l];
        laneEvent_[v][l] = event;
        if (event < vectorEvent_[v])
            vectorEvent_[v] = event;
    }

    // A lane's vector is visited for other lanes often: a save due soon
    // is made then, and saves a visit of its own.
    static constexpr std::int64_t earliestSave(std::int64_t due) { return due - due / 4; }

    static bool sameBits(double a, double b)
    {
        return __builtin_bit_cast(std::uint64_t, a) == __builtin_bit_cast(std::uint64_t, b);
    }

    const QuadraticColumn &column_;
    std::int32_t *counts_;
    const std::int64_t limit_;
    Lanes re_, im_, cr_, ci_, mag_, savedRe_, savedIm_;
    Lanes armedRe_;  // what the loop compares re with: savedRe_, or a NaN
    std::int64_t start_[Vectors][kLanes];
    // Steps from the lane's start: of its saved state, of its next save, and
    // from which the loop compares it again after a needless visit.
    std::int64_t savedAt_[Vectors][kLanes];
    std::int64_t nextSave_[Vectors][kLanes];
    std::int64_t rearm_[Vectors][kLanes];
    std::int64_t saveFrom_[Vectors][kLanes];  // earliest step of the next save
    std::int64_t laneEvent_[Vectors][kLanes];
    int sample_[Vectors][kLanes];
    bool watched_[Vectors][kLanes] = {};  // has saved a state
    std::int64_t step_ = 0;
    std::int64_t vectorEvent_[Vectors];
    std::int64_t nextEvent_ = kNever;
    int next_ = 0;
    int activeLanes_ = 0;
};

} // namespace
