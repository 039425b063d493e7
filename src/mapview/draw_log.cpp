/*
 * Reports the progress of a drawing through scope objects and free functions. A scope writes its
 * opening entry when it is built and its closing one when it ends, so a step is bracketed even if
 * an exception leaves it. DrawLogScope takes its time from the draw timer, PerformanceScope from a
 * measurement of the performance logger. The progress functions write through the tracker and do
 * nothing if it has no progress interface.
 */
#include "mapview/draw_log.h"

#include "oxar/com/errors.h"
#include "oxar/com/properties.h"
#include "platform/quire/performance_logger.h"

namespace oxar::carto {

using DakLogger::PerformanceLogger;

namespace {

constexpr const char* kThreadLabel = "MainThread";

}  // namespace

DrawLogScope::DrawLogScope(const ServerLogger* logger, IUnknown* timer_source, int32_t begin_code,
                           std::u16string_view begin_text, int32_t end_code, String end_text, bool enabled)
    : timer_(As<IDrawTimer>(timer_source)), end_code_(end_code), end_text_(std::move(end_text)) {
    if (enabled && timer_) timer_->Pause();
    // The logger is kept only if the scope is enabled and the detail level is logged. Otherwise it
    // stays null, no timing starts and Finish writes nothing.
    if (enabled && logger && logger->WillLog(kDetailLogLevel)) {
        logger_ = logger;
        logger_->LogMessage(kDetailLogLevel, kDrawLogSource, begin_code, begin_text);
    }
    if (timer_) timer_->Resume();
    if (timer_ && logger_) timer_->StartTiming(&timing_);
}

// Taking the logger out of the member makes a second call return at once, so an early Finish and
// the destructor do not both write.
void DrawLogScope::Finish() {
    const ServerLogger* const logger = std::exchange(logger_, nullptr);
    if (!logger) return;
    // The time is read before the timer is paused and the message written, so this message is not
    // part of its own figure.
    const double elapsed_seconds = Get(timer_, &IDrawTimer::EndTiming, timing_);
    if (timer_) timer_->Pause();
    logger->LogMessage(kDetailLogLevel, kDrawLogSource, end_code_, elapsed_seconds, end_text_);
    if (timer_) timer_->Resume();
}

// The measurement starts before the "Start" entry is written. Only the pointers are kept, so both
// strings must outlive the scope; literals do.
PerformanceScope::PerformanceScope(const char* scope, const char* step)
    : scope_(scope), step_(step), measurement_(PerformanceLogger::StartMeasurement()) {
    PerformanceLogger::Log(PerformanceLogger::kNoMeasurement, scope_, kThreadLabel, step_, "Start");
}

PerformanceScope::~PerformanceScope() {
    PerformanceLogger::Log(measurement_, scope_, kThreadLabel, step_, "End");
}

void PerformanceScope::Note(const char* step) const {
    PerformanceLogger::Log(PerformanceLogger::kNoMeasurement, scope_, kThreadLabel, step, nullptr);
}

void ShowProgress(ITrackCancel* tracker, TextId text) {
    if (const auto progress = As<ITrackerProgress>(tracker)) progress->SetProgressMessage(BString(LoadText(text)));
}

void ClearProgress(ITrackCancel* tracker) {
    if (const auto progress = As<ITrackerProgress>(tracker)) progress->SetProgressMessage(nullptr);
}

// The default also catches a combination of phase flags, which is no single phase and so shows the
// canceled text.
void DrawingProgressText(ITrackCancel* tracker, ViewPhase phase) {
    switch (phase) {
        case ViewPhase::Background: return ShowProgress(tracker, TextId::DrawingBackground);
        case ViewPhase::Graphics: return ShowProgress(tracker, TextId::DrawingGraphics);
        case ViewPhase::GraphicSelection: return ShowProgress(tracker, TextId::DrawingGraphicSelection);
        case ViewPhase::None:
        case ViewPhase::Geography:
        case ViewPhase::GeoSelection:
        case ViewPhase::Foreground: return ClearProgress(tracker);
        default: return ShowProgress(tracker, TextId::Canceled);
    }
}

// A group layer leaves the current message as it is. Any phase other than annotation or selection
// uses the general layer text.
void DrawingProgressText(ITrackCancel* tracker, LayerPhase phase, ILayer* layer) {
    const auto progress = As<ITrackerProgress>(tracker);
    if (!progress || Supports<IGroupLayer>(layer)) return;
    const TextId pattern = phase == LayerPhase::Annotation  ? TextId::DrawingAnnotation
                           : phase == LayerPhase::Selection ? TextId::DrawingSelectedFeatures
                                                            : TextId::DrawingLayer;
    progress->SetProgressMessage(BString(FormatText(pattern, Get(layer, &ILayer::GetName))));
}

// Descriptions from a collection are joined without a separator. Nothing is appended if the thread
// has no error information.
void AppendErrorInfoText(String& text, bool consume) {
    ComPtr<IErrorInfo> error;
    if (GetErrorInfo(0, error.Put()) != S_OK) return;
    if (const auto errors = error.As<IErrorCollection>()) {
        const int32_t count = Get(errors, &IErrorCollection::GetErrorCount);
        for (int32_t i = 0; i < count; ++i) text += Get(errors, &IErrorCollection::GetErrorDescription, i).View();
    } else {
        text += Get(error, &IErrorInfo::GetDescription).View();
    }
    // GetErrorInfo takes the object away from the thread, so it has to be put back for a later
    // reader unless it was consumed.
    if (!consume) SetErrorInfo(0, error);
}

}  // namespace oxar::carto
