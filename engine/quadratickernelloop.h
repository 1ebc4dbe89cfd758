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

namespace {

template <class Vec, int Vectors>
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
#pragma GCC unroll 8
        for (int v = 0; v < Vectors; ++v) {
            vre[v] = Vec::load(re_.v[v]);
            vim[v] = Vec::load(im_.v[v]);
            vcr[v] = Vec::load(cr_.v[v]);
            vci[v] = Vec::load(ci_.v[v]);
        }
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
                stopped[v] = Vec::atLeastMask(vmag[v], ten);
            }
            ++step;
            int anyStopped = 0;
#pragma GCC unroll 8
            for (int v = 0; v < Vectors; ++v)
                anyStopped |= stopped[v];
            const bool atDeadline = step == deadline_;
            if (anyStopped == 0 && !atDeadline) [[likely]]
                continue;

            // Only the vectors with a stopped lane change, unless some lane
            // may have reached the limit.
            step_ = step;
            if (atDeadline)
                deadline_ = kNever;
#pragma GCC unroll 8
            for (int v = 0; v < Vectors; ++v) {
                if (!atDeadline && stopped[v] == 0)
                    continue;
                Vec::store(re_.v[v], vre[v]);
                Vec::store(im_.v[v], vim[v]);
                Vec::store(mag_.v[v], vmag[v]);
                if (!retireStoppedLanes(v, atDeadline))
                    return false;
                vre[v] = Vec::load(re_.v[v]);
                vim[v] = Vec::load(im_.v[v]);
                vcr[v] = Vec::load(cr_.v[v]);
                vci[v] = Vec::load(ci_.v[v]);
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

    // Writes the counts of vector v's samples that stopped at this step and
    // refills their lanes; false if one of them went beyond the double
    // range. With recomputeDeadline every lane still running is noted again,
    // since the deadline is being worked out afresh. A deadline left early by
    // a lane that stopped before its limit only costs one more visit here.
    bool retireStoppedLanes(int v, bool recomputeDeadline)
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
                counts_[s] = static_cast<std::int32_t>(escaped ? k : limit_ + 1);
                --activeLanes_;
                fillLane(v, l);
            } else if (recomputeDeadline) {
                noteDeadline(v, l);
            }
        }
        return true;
    }

    // Loads the column's next sample into the lane, or parks the lane at
    // zero, which stays zero and never stops.
    void fillLane(int v, int l)
    {
        if (next_ < column_.count) {
            const double row = column_.rows[next_];
            re_.v[v][l] = column_.re;
            im_.v[v][l] = column_.rowsAreStartIm ? row : column_.im;
            cr_.v[v][l] = column_.cr;
            ci_.v[v][l] = column_.rowsAreStartIm ? column_.ci : row;
            start_[v][l] = step_;
            sample_[v][l] = next_++;
            ++activeLanes_;
            noteDeadline(v, l);
        } else {
            re_.v[v][l] = im_.v[v][l] = cr_.v[v][l] = ci_.v[v][l] = 0.0;
            sample_[v][l] = -1;
        }
    }

    // The loop must stop at the step where the earliest lane reaches the limit.
    void noteDeadline(int v, int l)
    {
        if (start_[v][l] + limit_ < deadline_)
            deadline_ = start_[v][l] + limit_;
    }

    const QuadraticColumn &column_;
    std::int32_t *counts_;
    const std::int64_t limit_;
    Lanes re_, im_, cr_, ci_, mag_;
    std::int64_t start_[Vectors][kLanes];
    int sample_[Vectors][kLanes];
    std::int64_t step_ = 0;
    std::int64_t deadline_ = kNever;
    int next_ = 0;
    int activeLanes_ = 0;
};

} // namespace
