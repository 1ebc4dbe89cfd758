/*
 * Streams a BatchRender into a picture file. writeWith builds a row encoder for the job's format
 * and size, and runBandRender feeds it band by band through EncodingTarget, in the order the
 * encoder asks for. When the encoder reports a write error, it is thrown as WriteStopped to leave
 * the render and becomes writeWith's return value; otherwise finish's result is returned. Only PNG
 * jobs get their view as text to carry.
 */
#include "renderedpicture.h"

#include "render.h"
#include "viewtext.h"
#include "writefully.h"

namespace {

// Carries a failed write out of the render, which then stops.
struct WriteStopped {
    int error;
};

class EncodingTarget : public BandTarget {
public:
    EncodingTarget(RowEncoder &encoder, const RenderedPicture::ProgressListener &listener)
        : encoder_(encoder), listener_(listener)
    {
    }

    // addRows returns nonzero as an error number; plotRows has no result to stop the render with,
    // so it throws.
    void plotRows(int top, int rows, std::span<const TColor> colors) override
    {
        if (const int error = encoder_.addRows(top, rows, colors))
            throw WriteStopped{error};
    }
    void progress(std::int64_t done, std::int64_t total) override
    {
        if (listener_)
            listener_(done, total);
    }

private:
    RowEncoder &encoder_;
    // Refers to the RenderedPicture's listener_, which outlives this target, since the target
    // lives only inside writeWith.
    const RenderedPicture::ProgressListener &listener_;
};

std::vector<PictureText> viewTexts(const BatchRender &job)
{
    if (job.format != PictureFormat::Png)
        return {};
    SavedView view;
    view.params = job.params;
    view.switches = job.switches;
    return {{std::string(kViewKeyword), formatView(view, DEDAREZAVA_VERSION)}};
}

} // namespace

RenderedPicture::RenderedPicture(const BatchRender &job, const RenderOptions &options,
                                 ProgressListener listener)
    : job_(job), options_(options), listener_(std::move(listener))
{
}

qint64 RenderedPicture::knownSize() const
{
    return encodedFileSize(job_.format, job_.switches.width, job_.switches.height);
}

int RenderedPicture::writeTo(int fd)
{
    return writeWith([fd](std::span<const iovec> pieces) { return writeFully(fd, pieces); });
}

int RenderedPicture::writeWith(RowEncoder::Write write)
{
    const std::unique_ptr<RowEncoder> encoder =
        makeRowEncoder(job_.format, job_.switches.width, job_.switches.height, viewTexts(job_),
                       options_.threads, std::move(write));
    EncodingTarget target(*encoder, listener_);
    try {
        // Bands come bottom up when the encoder wants its bottom band first, so each band arrives
        // in the order it is written.
        runBandRender(job_.params, job_.switches, target, options_, 0,
                      encoder->bottomBandFirst() ? BandOrder::BottomUp : BandOrder::TopDown);
    } catch (const WriteStopped &stopped) {
        // Any other exception, such as the render's own, passes on to the caller.
        return stopped.error;
    }
    return encoder->finish();
}
