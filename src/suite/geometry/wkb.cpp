#include "suite/geometry/wkb.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "suite/geometry/measures.h"

namespace oxar::suite {
namespace {

static_assert(std::endian::native == std::endian::little && sizeof(WKSPoint) == 2 * sizeof(double));

enum class WkbType : uint32_t { Point = 1, LineString, Polygon, MultiPoint, MultiLineString, MultiPolygon, Collection };

constexpr uint8_t kLittleEndian = 1;
constexpr int kDeepestNesting = 16;
// Heights and measures are marked by flags in one dialect and by thousands in the other.
constexpr uint32_t kHeightFlag = 0x80000000, kMeasureFlag = 0x40000000;
constexpr uint32_t kDimensionStep = 1000;

class WkbReader {
public:
    WkbReader(std::span<const uint8_t> bytes, Shape& shape) : rest_(bytes), shape_(shape) {}

    bool ReadGeometry(int depth = 0) {
        WkbType type{};
        if (depth > kDeepestNesting || !ReadHeader(type)) return false;
        switch (type) {
            case WkbType::Point: return ReadPoint(depth == 0 ? GeometryType::Point : GeometryType::Multipoint);
            case WkbType::LineString: return ReadPart(GeometryType::Polyline, RingRole::Unknown);
            case WkbType::Polygon: return ReadRings();
            case WkbType::MultiPoint: return ReadMembers(GeometryType::Multipoint, depth);
            case WkbType::MultiLineString: return ReadMembers(GeometryType::Polyline, depth);
            case WkbType::MultiPolygon: return ReadMembers(GeometryType::Polygon, depth);
            case WkbType::Collection: return ReadMembers(GeometryType::Multipoint, depth);
        }
        return false;
    }

private:
    template <class T>
    bool Read(T& value) {
        if (rest_.size() < sizeof value) return false;
        uint8_t bytes[sizeof value];
        std::copy_n(rest_.begin(), sizeof value, bytes);
        if (swapped_) std::reverse(std::begin(bytes), std::end(bytes));
        std::memcpy(&value, bytes, sizeof value);
        rest_ = rest_.subspan(sizeof value);
        return true;
    }

    bool ReadHeader(WkbType& type) {
        uint8_t order = 0;
        uint32_t code = 0;
        if (!Read(order) || order > kLittleEndian) return false;
        swapped_ = order != kLittleEndian;
        if (!Read(code)) return false;
        const uint32_t flags = code & (kHeightFlag | kMeasureFlag);
        const uint32_t thousands = (code - flags) / kDimensionStep;
        dimensions_ = 2 + static_cast<size_t>(std::popcount(flags) + std::popcount(thousands));
        type = static_cast<WkbType>((code - flags) % kDimensionStep);
        return thousands <= 3;
    }

    /// Whether members of this type belong in the shape; a higher kind pushes out a lower one.
    bool Admit(GeometryType type) {
        if (KindOf(type) > shape_.Kind()) shape_.Reset(type);
        return KindOf(type) == shape_.Kind();
    }

    bool ReadVertices(size_t count) {
        if (count > rest_.size() / (dimensions_ * sizeof(double))) return false;
        vertices_.resize(count);
        if (dimensions_ == 2 && !swapped_ && count > 0) {
            std::memcpy(vertices_.data(), rest_.data(), count * sizeof(WKSPoint));
            rest_ = rest_.subspan(count * sizeof(WKSPoint));
            return true;
        }
        for (WKSPoint& vertex : vertices_) {
            Read(vertex.X);
            Read(vertex.Y);
            rest_ = rest_.subspan((dimensions_ - 2) * sizeof(double));
        }
        return true;
    }

    bool ReadPoint(GeometryType type) {
        if (!ReadVertices(1)) return false;
        if (Admit(type)) shape_.AddPoint(vertices_.front());
        return true;
    }

    bool ReadPart(GeometryType type, RingRole role) {
        uint32_t count = 0;
        if (!Read(count) || !ReadVertices(count)) return false;
        if (Admit(type)) shape_.AddPart(vertices_, role);
        return true;
    }

    bool ReadRings() {
        uint32_t count = 0;
        if (!Read(count)) return false;
        Admit(GeometryType::Polygon);
        for (uint32_t i = 0; i < count; ++i) {
            if (!ReadPart(GeometryType::Polygon, i == 0 ? RingRole::Shell : RingRole::Hole)) return false;
        }
        return true;
    }

    bool ReadMembers(GeometryType type, int depth) {
        uint32_t count = 0;
        if (!Read(count)) return false;
        Admit(type);
        for (uint32_t i = 0; i < count; ++i) {
            if (!ReadGeometry(depth + 1)) return false;
        }
        return true;
    }

    std::span<const uint8_t> rest_;
    Shape& shape_;
    std::vector<WKSPoint> vertices_;
    bool swapped_ = false;
    size_t dimensions_ = 2;
};

class WkbWriter {
public:
    std::vector<uint8_t> Write(const Shape& shape) && {
        switch (shape.Type()) {
            case GeometryType::Point: WritePoint(shape.IsEmpty() ? shape.Bounds().Center() : shape.Points()[0]); break;
            case GeometryType::Multipoint: WritePoints(shape); break;
            case GeometryType::Polyline: WritePaths(shape); break;
            case GeometryType::Polygon: WritePolygons(shape); break;
            default: WriteList(WkbType::Collection, 0);
        }
        return std::move(bytes_);
    }

private:
    void Append(const void* data, size_t size) {
        bytes_.resize(bytes_.size() + size);
        std::memcpy(bytes_.data() + bytes_.size() - size, data, size);
    }

    void WriteHeader(WkbType type) {
        bytes_.push_back(kLittleEndian);
        Append(&type, sizeof type);
    }

    void WriteCount(size_t count) {
        const auto narrow = static_cast<uint32_t>(count);
        Append(&narrow, sizeof narrow);
    }

    void WriteList(WkbType type, size_t count) {
        WriteHeader(type);
        WriteCount(count);
    }

    void WritePoint(WKSPoint point) {
        WriteHeader(WkbType::Point);
        Append(&point, sizeof point);
    }

    void WritePoints(const Shape& shape) {
        WriteList(WkbType::MultiPoint, shape.Points().size());
        for (const WKSPoint& point : shape.Points()) WritePoint(point);
    }

    void WritePaths(const Shape& shape) {
        WriteList(WkbType::MultiLineString, shape.PartCount());
        for (size_t i = 0; i < shape.PartCount(); ++i) {
            WriteList(WkbType::LineString, shape.Part(i).size());
            Append(shape.Part(i).data(), shape.Part(i).size_bytes());
        }
    }

    void WriteRing(std::span<const WKSPoint> ring) {
        const bool open = ring.front() != ring.back();
        WriteCount(ring.size() + (open ? 1 : 0));
        Append(ring.data(), ring.size_bytes());
        if (open) Append(ring.data(), sizeof(WKSPoint));
    }

    void WritePolygons(const Shape& shape) {
        const std::vector<RingGroup> groups = GroupRings(shape);
        WriteList(WkbType::MultiPolygon, groups.size());
        for (const RingGroup& group : groups) {
            WriteList(WkbType::Polygon, group.size());
            for (const size_t part : group) WriteRing(shape.Part(part));
        }
    }

    std::vector<uint8_t> bytes_;
};

}  // namespace

bool ReadWkb(std::span<const uint8_t> bytes, Shape& shape) {
    shape.Reset(GeometryType::None);
    if (!WkbReader(bytes, shape).ReadGeometry()) {
        shape.Reset(GeometryType::None);
        return false;
    }
    shape.DropUnusablePoints();
    return true;
}

std::vector<uint8_t> WriteWkb(const Shape& shape) {
    return WkbWriter().Write(shape);
}

}  // namespace oxar::suite
