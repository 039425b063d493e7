/// The map's stream: a 16-bit version, then fields in a fixed order, each present from some version on.
#pragma once

#include <array>
#include <cstdint>

namespace oxar::carto {

/// The stream version written for each document version.
inline constexpr std::array<int16_t, 6> kMapSaveVersions = {22, 29, 30, 31, 45, 51};

/// The stream version with which each field, or each change of form, arrived.
namespace since {

inline constexpr int16_t kLayerCaching = 2;
inline constexpr int16_t kHostViewSwitch = 3;
inline constexpr int16_t kDisplaySettingsObject = 4;
inline constexpr int16_t kHostSwitch = 5;
inline constexpr int16_t kClip = 6;
inline constexpr int16_t kClipShapeSettings = 7;
inline constexpr int16_t kRasterPreset = 8;
inline constexpr int16_t kTransformationSwitch = 9;
inline constexpr int16_t kRotation = 10;
inline constexpr int16_t kStandaloneTables = 11;
inline constexpr int16_t kDatumTransformations = 12;
inline constexpr int16_t kScale = 13;
inline constexpr int16_t kTransformationDirections = 14;
inline constexpr int16_t kScaleContents = 15;
inline constexpr int16_t kBackground = 16;
inline constexpr int16_t kUnreadableLayerForm = 17;  ///< This version alone cannot be read.
inline constexpr int16_t kSkippableLayers = 18;
inline constexpr int16_t kLabelEngineProperties = 19;
inline constexpr int16_t kMaskCount = 20;
inline constexpr int16_t kMaskSwitch = 21;
inline constexpr int16_t kMaskingAfterGraphics = 22;
inline constexpr int16_t kLayerKinds = 23;
inline constexpr int16_t kLabelEngine = 23;
inline constexpr int16_t kMapCache = 24;
inline constexpr int16_t kMaskedLevelCount = 25;
inline constexpr int16_t kViewStates = 26;
inline constexpr int16_t kViewStateFrames = 27;
inline constexpr int16_t kMaskingTree = 28;
inline constexpr int16_t kOutputSwitch = 29;
inline constexpr int16_t kSecondText = 30;
inline constexpr int16_t kMapSwitch = 31;
inline constexpr int16_t kDynamicMode = 32;
inline constexpr int16_t kClipOptions = 33;
inline constexpr int16_t kAutoExtent = 34;
inline constexpr int16_t kTrustedLayerCaching = 35;
inline constexpr int16_t kScaleList = 36;
inline constexpr int16_t kScaleSnapping = 37;
inline constexpr int16_t kTimeStep = 38;
inline constexpr int16_t kTimePlayback = 39;
inline constexpr int16_t kTimeExtentMode = 41;
inline constexpr int16_t kTimeExtentSwitch = 42;
inline constexpr int16_t kClockText = 43;
inline constexpr int16_t kCurrentTime = 44;
inline constexpr int16_t kTimeDisplaySwitch = 45;
inline constexpr int16_t kBasemapKind = 45;
inline constexpr int16_t kConvertedLabelClasses = 46;
inline constexpr int16_t kLiveTimeSwitch = 47;
inline constexpr int16_t kTimeRelation = 48;
inline constexpr int16_t kOverlayList = 49;  ///< In this version alone.
inline constexpr int16_t kTimeText = 51;

}  // namespace since

/// Stands before each layer of the list.
enum class SavedLayerKind : int16_t { Graphics = 1, Plain = 2, Basemap = 3 };

}  // namespace oxar::carto
