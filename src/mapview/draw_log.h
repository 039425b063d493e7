/// What a drawing tells the server log, the performance log and the user.
#pragma once

#include "oxar/suite/cancel.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/output.h"
#include "platform/kernos/messages.h"
#include "resources/texts.h"

namespace oxar::carto {

inline constexpr std::u16string_view kDrawLogSource = u"Map.Draw";
inline constexpr int32_t kErrorLogLevel = 1;
inline constexpr int32_t kDetailLogLevel = 5;

/// The two messages that bracket a step in the server log.
struct DrawStep {
    int32_t begin_code;
    TextId begin_text;
    int32_t end_code;
    TextId end_text;
};

inline constexpr DrawStep kLayerStep{103000, TextId::BeginLayerDraw, 103001, TextId::EndLayerDraw};
inline constexpr DrawStep kGroupLayerStep{103002, TextId::BeginGroupLayerDraw, 103003, TextId::EndGroupLayerDraw};
inline constexpr DrawStep kGeographyStep{103004, TextId::BeginGeographyPhase, 103005, TextId::EndGeographyPhase};
inline constexpr DrawStep kAnnotationStep{103006, TextId::BeginAnnotationPhase, 103007, TextId::EndAnnotationPhase};
inline constexpr DrawStep kSelectionStep{103008, TextId::BeginSelectionPhase, 103009, TextId::EndSelectionPhase};
inline constexpr DrawStep kGraphicSelectionStep{103010, TextId::BeginGraphicSelectionPhase, 103011,
                                                TextId::EndGraphicSelectionPhase};
inline constexpr DrawStep kForegroundStep{103012, TextId::BeginCustomPhase, 103013, TextId::EndCustomPhase};
inline constexpr DrawStep kGraphicsStep{103014, TextId::BeginGraphicsDrawing, 103015, TextId::EndGraphicsDrawing};
inline constexpr DrawStep kLabelingStep{103016, TextId::BeginLabeling, 103017, TextId::EndLabeling};
inline constexpr int32_t kLabelledLayersCode = 103018;
inline constexpr int32_t kLayerFailedCode = 103800;

/// Brackets a step with two messages in the server log; the second gives the time taken, less that spent on logging.
class [[nodiscard]] DrawLogScope {
public:
    DrawLogScope(const ServerLogger* logger, IUnknown* timer_source, int32_t begin_code, std::u16string_view begin_text,
                 int32_t end_code, String end_text, bool enabled);
    DrawLogScope(const DrawLogScope&) = delete;
    DrawLogScope& operator=(const DrawLogScope&) = delete;
    ~DrawLogScope() { Finish(); }

    /// Writes the closing message, once.
    void Finish();

private:
    const ServerLogger* logger_ = nullptr;  ///< Null once there is nothing more to write.
    ComPtr<IDrawTimer> timer_;
    int32_t timing_ = -1;
    int32_t end_code_;
    String end_text_;
};

/// Brackets a step with "Start" and "End" entries in the performance log.
class [[nodiscard]] PerformanceScope {
public:
    PerformanceScope(const char* scope, const char* step);
    PerformanceScope(const PerformanceScope&) = delete;
    PerformanceScope& operator=(const PerformanceScope&) = delete;
    ~PerformanceScope();

    /// Logs a step within the scope that is not timed by itself.
    void Note(const char* step) const;

private:
    const char* scope_;
    const char* step_;
    int32_t measurement_;
};

/// Shows a text through the tracker's progress face, if it has one.
void ShowProgress(ITrackCancel* tracker, TextId text);
void ClearProgress(ITrackCancel* tracker);

/// Shows which view phase is being drawn, or which layer in which of its phases. Phases without a text of their own
/// clear it; a value that is no phase says that the draw was stopped.
void DrawingProgressText(ITrackCancel* tracker, ViewPhase phase);
void DrawingProgressText(ITrackCancel* tracker, LayerPhase phase, ILayer* layer);

/// Appends the descriptions of the thread's error information, which stays in place unless it is `consume`d.
void AppendErrorInfoText(String& text, bool consume);

}  // namespace oxar::carto
