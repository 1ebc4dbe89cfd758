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
// saved one bit for bit, and the state is saved again at the steps 1, 2, 4,
// 8, ... after the lane was filled. The loop itself only compares re with the
// saved re, as doubles, to find a lane worth a closer look; the bits of both
// coordinates decide. The saved state is finite (had it not been, |z|^2 would
// have stopped the sample at the step after it), so the prefilter sees every
// repeat, and one it lets through needlessly costs only a visit.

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
        using Reg = typename Vec::Reg;
        for (int v = 0; v < Vectors; ++v)
            for (int l = 0; l < kLanes; ++l)
                fillLane(v, l);
        if (activeLanes_ == 0)
            return true;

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
            const bool atEvent = step == nextEvent_;
            if (anyStopped == 0 && !atEvent) [[likely]]
                continue;

            // Only the vectors with a flagged lane change, unless some lane
            // may have reached its limit or a step where its state is saved.
            step_ = step;
            if (atEvent)
                nextEvent_ = kNever;
#pragma GCC unroll 8
            for (int v = 0; v < Vectors; ++v) {
                if (!atEvent && stopped[v] == 0)
                    continue;
                Vec::store(re_.v[v], vre[v]);
                Vec::store(im_.v[v], vim[v]);
                Vec::store(mag_.v[v], vmag[v]);
                if (!visitLanes(v, atEvent))
                    return false;
                loadVector(v, vre[v], vim[v], vcr[v], vci[v], vsavedRe[v]);
            }
            if (activeLanes_ == 0)
                return true;
        }
    }

private:
    static constexpr int kLanes = Vec::kLanes;
    static constexpr std::int64_t kNever = INT64_MAX;
    struct alignas(64) Lanes {
        double v[Vectors][kLanes];
    };

    void loadVector(int v, typename Vec::Reg &re, typename Vec::Reg &im, typename Vec::Reg &cr,
                    typename Vec::Reg &ci, typename Vec::Reg &savedRe) const
    {
        re = Vec::load(re_.v[v]);
        im = Vec::load(im_.v[v]);
        cr = Vec::load(cr_.v[v]);
        ci = Vec::load(ci_.v[v]);
        if constexpr (DetectCycles)
            savedRe = Vec::load(savedRe_.v[v]);
    }

    // Writes the counts of vector v's samples that ended at this step and
    // refills their lanes, and saves the states due; false if a sample went
    // beyond the double range. With recomputeEvent every lane still running
    // is noted again, since the next event is being worked out afresh. An
    // event left early by a lane that stopped before it only costs one more
    // visit here.
    bool visitLanes(int v, bool recomputeEvent)
    {
        for (int l = 0; l < kLanes; ++l) {
            const int s = sample_[v][l];
            if (s < 0)
                continue;
            const std::int64_t k = step_ - start_[v][l];
            const bool escaped = mag_.v[v][l] >= 10.0;
            if (escaped || k == limit_) {
                if (!__builtin_isfinite(re_.v[v][l]) || !__builtin_isfinite(im_.v[v][l])
                    || !__builtin_isfinite(mag_.v[v][l]))
                    return false;
                finishLane(v, l, escaped ? k : limit_ + 1);
                continue;
            }
            if constexpr (DetectCycles) {
                if (sameBits(re_.v[v][l], savedRe_.v[v][l])
                    && sameBits(im_.v[v][l], savedIm_.v[v][l])) {
                    finishLane(v, l, limit_ + 1);
                    continue;
                }
                if (step_ == nextSave_[v][l]) {
                    savedRe_.v[v][l] = re_.v[v][l];
                    savedIm_.v[v][l] = im_.v[v][l];
                    nextSave_[v][l] = start_[v][l] + 2 * k;
                }
            }
            if (recomputeEvent)
                noteEvent(v, l);
        }
        return true;
    }

    void finishLane(int v, int l, std::int64_t count)
    {
        counts_[sample_[v][l]] = static_cast<std::int32_t>(count);
        --activeLanes_;
        fillLane(v, l);
    }

    // Loads the column's next sample into the lane, or parks the lane at
    // zero, which stays zero and never stops (nor equals its saved NaN).
    void fillLane(int v, int l)
    {
        if (next_ < column_.count) {
            const double row = column_.rows[next_];
            re_.v[v][l] = column_.re;
            im_.v[v][l] = column_.rowsAreStartIm ? row : column_.im;
            cr_.v[v][l] = column_.cr;
            ci_.v[v][l] = column_.rowsAreStartIm ? column_.ci : row;
            savedRe_.v[v][l] = re_.v[v][l];
            savedIm_.v[v][l] = im_.v[v][l];
            start_[v][l] = step_;
            nextSave_[v][l] = step_ + 1;
            sample_[v][l] = next_++;
            ++activeLanes_;
            noteEvent(v, l);
        } else {
            re_.v[v][l] = im_.v[v][l] = cr_.v[v][l] = ci_.v[v][l] = 0.0;
            savedRe_.v[v][l] = savedIm_.v[v][l] = __builtin_nan("");
            sample_[v][l] = -1;
        }
    }

    // The loop must stop at the step where the earliest lane reaches its
    // limit or, with cycle detection, a step where its state is saved.
    void noteEvent(int v, int l)
    {
        std::int64_t event = start_[v][l] + limit_;
        if (DetectCycles && nextSave_[v][l] < event)
            event = nextSave_[v][l];
        if (event < nextEvent_)
            nextEvent_ = event;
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
    std::int64_t nextSave_[Vectors][kLanes];
    int sample_[Vectors][kLanes];
    std::int64_t step_ = 0;
    std::int64_t nextEvent_ = kNever;
    int next_ = 0;
    int activeLanes_ = 0;
};

} // namespace
