// The loop of the kernels that hold their stopped lanes (kHoldStopped): the
// members of QuadraticLanes that only they use. Included after
// quadratickernelloop.h, inside the kernel's instruction-set region.

namespace {

// steps() where a lane that stops is held: its arithmetic masked off,
// its values those of its last step and its count that of its steps
// taken, and the loop left only once kHeldBeforeVisit lanes wait, one
// may have reached its limit, or none runs. Each visit then ends all
// held lanes at once. With the cycle check a lane whose z repeats its
// saved state bit for bit is held as well, and told apart at the visit
// by its magnitude, below the bound.
template <class Vec, int Vectors, bool DetectCycles>
auto QuadraticLanes<Vec, Vectors, DetectCycles>::heldSteps() -> Outcome
{
    Reg vre[Vectors], vim[Vectors], vcr[Vectors], vci[Vectors], vmag[Vectors];
    typename Vec::LaneBook::Counts vk[(Vectors + 1) / 2];
    typename Vec::Mask run[Vectors];
#pragma GCC unroll 8
    for (int v = 0; v < Vectors; ++v) {
        vre[v] = Vec::load(re_.v[v]);
        vim[v] = Vec::load(im_.v[v]);
        vcr[v] = Vec::load(cr_.v[v]);
        vci[v] = Vec::load(ci_.v[v]);
        vmag[v] = Vec::broadcast(0.0);
        const int freed = kAllLanes & ~live_[v];
        refill(v, freed, vre[v], vim[v], vcr[v], vci[v]);
        auto &k = vk[v / 2];
        if (v % 2 == 0)
            k = typename Vec::LaneBook::Counts{};
        k = Vec::LaneBook::restart(freed, v % 2,
                                   Vec::LaneBook::setStepsTaken(k, v % 2, start_[v], step_));
        run[v] = static_cast<typename Vec::Mask>(live_[v]);
    }
    if (activeLanes_ == 0)
        return Outcome::Done;
    nextEvent_ = earliestEvent();
    const Reg two = Vec::broadcast(2.0);
    const Reg ten = Vec::broadcast(10.0);
    const auto heldEnough = [&] { return std::max(activeLanes_ - kHeldBeforeVisit, 0); };
    int runningAtVisit = heldEnough();

    std::int64_t step = step_;
    std::int64_t nextSave = (step / kSaveEvery + 1) * kSaveEvery;
    const auto stepOnce = [&](auto compare, auto count) __attribute__((always_inline)) {
        [[maybe_unused]] int running = 0;
#pragma GCC unroll 8
        for (int v = 0; v < Vectors; ++v) {
            // Both vectors of a pair counted before either stops a lane.
            if (v % 2 == 0)
                vk[v / 2] = Vec::LaneBook::countStep(
                    run[v], v + 1 < Vectors ? run[v + 1] : 0, vk[v / 2]);
            // Every product first, so that each masked sum can overwrite
            // the value it keeps in the held lanes.
            const Reg sr = Vec::mul(vre[v], vre[v]);
            const Reg si = Vec::mul(vim[v], vim[v]);
            const Reg cross = Vec::mul(Vec::mul(two, vre[v]), vim[v]);
            vre[v] = Vec::addIn(run[v], vre[v], Vec::sub(sr, si), vcr[v]);
            vim[v] = Vec::addIn(run[v], vim[v], cross, vci[v]);
            vmag[v] = Vec::addIn(run[v], vmag[v], sr, si);
            run[v] = Vec::belowIn(run[v], vmag[v], ten);
            if constexpr (decltype(compare)::value) {
                const auto repeats = Vec::sameBitsIn(
                    Vec::sameBitsIn(run[v], vre[v], Vec::load(savedRe_.v[v])), vim[v],
                    Vec::load(savedIm_.v[v]));
                run[v] = static_cast<typename Vec::Mask>(run[v] & ~repeats);
            }
            if constexpr (decltype(count)::value)
                running += Vec::laneCount(run[v]);
        }
        ++step;
        if ((decltype(count)::value && running <= runningAtVisit) || step == nextEvent_)
            [[unlikely]] {
            step_ = step;
#pragma GCC unroll 8
            for (int v = 0; v < Vectors; ++v) {
                if (live_[v] == run[v] && step != vectorEvent_[v])
                    continue;
                if (!visitHeld(v, run[v], vre[v], vim[v], vcr[v], vci[v], vmag[v], vk[v / 2],
                               ten))
                    return Outcome::Overflow;
            }
            if (const Outcome o = afterVisits(vre, vim, vcr, vci); o != Outcome::Running)
                return o;
            runningAtVisit = heldEnough();
        }
        saveWhenDue(compare, step, nextSave, vre, vim);
        return Outcome::Running;
    };
    // The lanes are counted only at every kCompareEvery-th step: the
    // count costs as much as a good part of a step, and a held lane
    // waits a few steps longer.
    using Plain = std::false_type;
    using Compare = std::integral_constant<bool, DetectCycles>;
    using Count = std::true_type;
    using Uncounted = std::false_type;
    while (step % kCompareEvery != 0)
        if (const Outcome o = stepOnce(Plain{}, Count{}); o != Outcome::Running)
            return o;
    for (;;) {
#pragma GCC unroll 1
        for (int u = 1; u < kCompareEvery; ++u)
            if (const Outcome o = stepOnce(Plain{}, Uncounted{}); o != Outcome::Running)
                return o;
        if (const Outcome o = stepOnce(Compare{}, Count{}); o != Outcome::Running)
            return o;
    }
}

// Ends vector v's held samples, and those that reached their limit if
// one may have, and refills their lanes; false if a sample went beyond
// the double range. A held lane's values are those of the step where it
// stopped, and its count its steps taken.
template <class Vec, int Vectors, bool DetectCycles>
template <class Ints>
inline bool QuadraticLanes<Vec, Vectors, DetectCycles>::visitHeld(int v, typename Vec::Mask &run,
                                                                 Reg &re, Reg &im, Reg &cr,
                                                                 Reg &ci, Reg mag, Ints &k,
                                                                 Reg ten)
{
    const int live = live_[v];
    const int held = live & ~Vec::bits(run);
    const int escaped = held & Vec::bits(Vec::atLeast(mag, ten));
    const bool event = step_ == vectorEvent_[v];
    const int atLimit =
        event ? Vec::LaneBook::startedAt(live & ~held, start_[v], step_ - limit_) : 0;
    const int counted = escaped | atLimit;
    if (counted != 0
        && (counted & (Vec::notFinite(re) | Vec::notFinite(im) | Vec::notFinite(mag)))
            != 0) [[unlikely]]
        return false;
    // Held below the bound: a repeat.
    const int repeats = held & ~escaped;
    if (DetectCycles && repeats != 0 && column_.repeatsFound)
        *column_.repeatsFound += Vec::laneCount(repeats);
    const int ended = held | atLimit;
    Vec::LaneBook::writeCounts(ended, escaped, k, v % 2, sample_[v],
                               static_cast<std::int32_t>(limit_ + 1), counts_);
    activeLanes_ -= Vec::laneCount(ended);
    refill(v, ended, re, im, cr, ci);
    k = Vec::LaneBook::restart(ended, v % 2, k);
    run = static_cast<typename Vec::Mask>(live_[v]);
    if (event) {
        const std::int64_t earliest = Vec::LaneBook::earliestStart(live_[v], start_[v]);
        vectorEvent_[v] = earliest == kNever ? kNever : earliest + limit_;
    }
    return true;
}

// Gives the freed lanes of vector v the next samples, in lane order, or
// parks them at zero, which stays zero and never stops, once there are
// none left. The rows of the new samples are consecutive, so one
// expanding load brings them into their lanes, or one for each column
// where they run on into the next.
template <class Vec, int Vectors, bool DetectCycles>
inline void QuadraticLanes<Vec, Vectors, DetectCycles>::refill(int v, int freed, Reg &re, Reg &im,
                                                              Reg &cr, Reg &ci)
{
    if (freed == 0)
        return;
    const int first = next_;
    int filled = freed;
    if (const int left = samples_ - first; Vec::laneCount(freed) > left)
        filled = lowestLanes(freed, left);
    Vec::LaneBook::assign(filled, freed & ~filled, start_[v], sample_[v], first, step_);
    const int added = Vec::laneCount(filled);
    next_ += added;
    activeLanes_ += added;
    live_[v] = (live_[v] & ~freed) | filled;
    if (filled != 0 && step_ + limit_ < vectorEvent_[v])
        vectorEvent_[v] = step_ + limit_;

    Reg rows, values;
    if (added == 0) {
        rows = values = Vec::broadcast(0.0);
    } else if (added <= column_.count - nextRow_) [[likely]] {
        rows = Vec::expandLoad(filled, column_.rows + nextRow_);
        values = Vec::broadcast(nextValue_);
        nextRow_ += added;
    } else {
        rows = values = Vec::broadcast(0.0);
        for (int pending = filled; pending != 0;) {
            const int part = lowestLanes(pending, column_.count - nextRow_);
            rows = Vec::select(part, rows, Vec::expandLoad(part, column_.rows + nextRow_));
            values = Vec::select(part, values, Vec::broadcast(nextValue_));
            nextRow_ += Vec::laneCount(part);
            pending &= ~part;
            if (nextRow_ == column_.count)
                nextColumnStarts();
        }
    }
    if (nextRow_ == column_.count)
        nextColumnStarts();
    const bool startIm = column_.rowsAreStartIm;
    re = Vec::select(freed, re, Vec::keep(filled, startIm ? values : Vec::broadcast(column_.re)));
    im = Vec::select(freed, im, Vec::keep(filled, startIm ? rows : Vec::broadcast(column_.im)));
    cr = Vec::select(freed, cr, Vec::keep(filled, startIm ? Vec::broadcast(column_.cr) : values));
    ci = Vec::select(freed, ci, Vec::keep(filled, startIm ? Vec::broadcast(column_.ci) : rows));
    if constexpr (DetectCycles) {
        const Reg nan = Vec::broadcast(__builtin_nan(""));
        Vec::store(savedRe_.v[v], Vec::select(freed, Vec::load(savedRe_.v[v]), nan));
        Vec::store(savedIm_.v[v], Vec::select(freed, Vec::load(savedIm_.v[v]), nan));
    }
}

// The n lowest lanes of the set (all of them if it has fewer).
template <class Vec, int Vectors, bool DetectCycles>
int QuadraticLanes<Vec, Vectors, DetectCycles>::lowestLanes(int lanes, int n)
{
    int out = 0;
    for (int m = lanes; m != 0 && n > 0; m &= m - 1, --n)
        out |= m & -m;
    return out;
}

} // namespace
