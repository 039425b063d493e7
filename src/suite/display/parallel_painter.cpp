#include "suite/display/parallel_painter.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <list>
#include <mutex>
#include <numbers>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "suite/display/paint_footprint.h"

namespace oxar::suite {
namespace {

/// Smaller pictures are drawn on one thread: others would save less than they cost.
constexpr int kLeastRows = 1024;
constexpr size_t kMostThreads = 8;
/// Pixels beyond a path's box that antialiasing can touch, and one more for safety.
constexpr double kAntialiasing = 2;
/// What an operation can touch is told in cells of at least this many pixels, and no more than so many to a side.
constexpr int kLeastCell = 8;
constexpr int kMostCells = 256;
/// An operation whose box meets more cells than this is told by the cells that it can touch, which a thread finds
/// before it draws the operation, or while it has nothing to draw; a smaller one by its box.
constexpr double kMostCellsOfBox = 64;
/// Operations waiting to be drawn, and the points of their paths, at most: beyond that the shapes are read no sooner
/// than drawn, and their copies would take memory. Each thread looks for the next operation that it may draw among all
/// that wait, so a longer queue costs every thread more. A few shapes of the world hold a few ten thousand points.
constexpr size_t kMostWaiting = 64;
constexpr size_t kMostWaitingData = size_t{1} << 18;
/// Operations are handed over to the threads a few at a time.
constexpr size_t kLeastPointsHandedOver = 4096;
constexpr size_t kMostPending = 16;

using Clip = std::vector<cairo_rectangle_t>;

struct Image {
    unsigned char* data = nullptr;
    cairo_format_t format = CAIRO_FORMAT_INVALID;
    int width = 0;
    int height = 0;
    int stride = 0;

    bool operator==(const Image&) const = default;
};

Image ImageOf(cairo_surface_t* surface) {
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE || cairo_surface_status(surface)) return {};
    return {cairo_image_surface_get_data(surface), cairo_image_surface_get_format(surface),
            cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
            cairo_image_surface_get_stride(surface)};
}

std::mutex allowed_lock;
std::vector<Image> allowed;
const cairo_user_data_key_t kAllowed{};

void Forbid(void* data) {
    const std::lock_guard lock(allowed_lock);
    std::erase_if(allowed, [&](const Image& image) { return image.data == data; });
}

bool IsAllowed(const Image& image) {
    const std::lock_guard lock(allowed_lock);
    return std::ranges::find(allowed, image) != allowed.end();
}

thread_local ParallelPainter* active = nullptr;

struct FreePattern {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
struct FreeContext {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
using Context = std::unique_ptr<cairo_t, FreeContext>;

/// In the user's units, which are the device's less its offset.
struct Box {
    double left = std::numeric_limits<double>::infinity();
    double top = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();

    bool Meets(const Box& other) const {
        return left <= other.right && other.left <= right && top <= other.bottom && other.top <= bottom;
    }
};

/// The box about the points, which leaves out those that are not numbers.
Box BoxOf(const RecordedPath& path) {
    Box box;
    for (const auto& [x, y] : path.points) {
        box.left = x < box.left ? x : box.left;
        box.top = y < box.top ? y : box.top;
        box.right = x > box.right ? x : box.right;
        box.bottom = y > box.bottom ? y : box.bottom;
    }
    return box;
}

Box Widened(const Box& box, double reach) {
    return {box.left - reach, box.top - reach, box.right + reach, box.bottom + reach};
}

/// A context of its own over all of `target`'s pixels, with the same mapping.
Context ContextOver(const Image& image, cairo_surface_t* target) {
    double x = 0, y = 0;
    cairo_surface_get_device_offset(target, &x, &y);
    cairo_surface_t* const surface =
        cairo_image_surface_create_for_data(image.data, image.format, image.width, image.height, image.stride);
    cairo_surface_set_device_offset(surface, x, y);
    Context cairo(cairo_create(surface));
    cairo_surface_destroy(surface);
    return cairo;
}

}  // namespace

void AllowParallelPainting(cairo_surface_t* image) {
    const Image allowing = ImageOf(image);
    if (!allowing.data) return;
    {
        const std::lock_guard lock(allowed_lock);
        allowed.push_back(allowing);
    }
    if (cairo_surface_set_user_data(image, &kAllowed, allowing.data, Forbid) != CAIRO_STATUS_SUCCESS)
        Forbid(allowing.data);
}

/// A fill or a stroke with all that it takes from its context.
struct ParallelPainter::Operation {
    std::shared_ptr<const RecordedPath> path;
    std::unique_ptr<cairo_pattern_t, FreePattern> source;
    std::shared_ptr<const Clip> clip;  ///< Null for none.
    bool stroke = false;
    cairo_operator_t mode = CAIRO_OPERATOR_OVER;
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
    double tolerance = 0;
    cairo_fill_rule_t fill_rule = CAIRO_FILL_RULE_WINDING;
    double line_width = 0;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
    cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
    double miter_limit = 0;
    std::vector<double> dashes;
    double dash_offset = 0;
    Box box;  ///< What it can touch.
};

namespace {

/// How far beyond its path an operation draws, antialiasing aside.
double Reach(const ParallelPainter::Operation& operation) {
    if (!operation.stroke) return 0;
    // A join reaches half the width from its vertex, a miter up to the miter limit times that, a square cap the
    // corner of a half-width square.
    double reach = operation.join == CAIRO_LINE_JOIN_MITER ? std::max(1.0, operation.miter_limit) : 1;
    if (operation.cap == CAIRO_LINE_CAP_SQUARE) reach = std::max(reach, std::numbers::sqrt2);
    return reach * std::abs(operation.line_width) / 2;
}

/// Draws an operation on a context over the image, which keeps the clip of the one before.
void Draw(cairo_t* cairo, std::shared_ptr<const Clip>& clipped, const ParallelPainter::Operation& operation) {
    if (clipped != operation.clip) {
        cairo_reset_clip(cairo);
        if (operation.clip) {
            cairo_new_path(cairo);
            for (const cairo_rectangle_t& box : *operation.clip)
                cairo_rectangle(cairo, box.x, box.y, box.width, box.height);
            cairo_clip(cairo);
        }
        clipped = operation.clip;
    }
    cairo_new_path(cairo);
    size_t at = 0;
    for (const auto& [end, closed] : operation.path->parts) {
        if (at == end) continue;
        cairo_move_to(cairo, operation.path->points[at].first, operation.path->points[at].second);
        for (++at; at < end; ++at)
            cairo_line_to(cairo, operation.path->points[at].first, operation.path->points[at].second);
        if (closed) cairo_close_path(cairo);
    }
    cairo_set_source(cairo, operation.source.get());
    cairo_set_operator(cairo, operation.mode);
    cairo_set_antialias(cairo, operation.antialias);
    cairo_set_tolerance(cairo, operation.tolerance);
    if (operation.stroke) {
        cairo_set_line_width(cairo, operation.line_width);
        cairo_set_line_cap(cairo, operation.cap);
        cairo_set_line_join(cairo, operation.join);
        cairo_set_miter_limit(cairo, operation.miter_limit);
        cairo_set_dash(cairo, operation.dashes.data(), static_cast<int>(operation.dashes.size()),
                       operation.dash_offset);
        cairo_stroke(cairo);
    } else {
        cairo_set_fill_rule(cairo, operation.fill_rule);
        cairo_fill(cairo);
    }
}

}  // namespace

/// What the painter and its threads share: the operations handed over and not yet drawn, in order.
struct ParallelPainter::Shared {
    struct Entry {
        std::shared_ptr<const Operation> operation;
        size_t points = 0;    ///< Of the path.
        uint64_t number = 0;  ///< In the order handed over.
        bool taken = false;
        bool measuring = false;  ///< Whether a thread looks for the cells that it can touch.
        /// The cells that the operation can touch, once a thread has found them; until then all that its box meets.
        std::shared_ptr<const PaintFootprint> footprint;
        std::vector<Entry*> before;  ///< The earlier entries that it meets, which are drawn first.
        std::vector<Entry*> after;   ///< The later entries that meet it.
    };
    using Queue = std::list<Entry>;

    std::mutex lock;
    std::condition_variable more;   ///< Another operation may be drawn, or the end has come.
    std::condition_variable drawn;  ///< An operation was drawn.
    /// Each operation leaves it once drawn, whatever came before it.
    Queue queue;
    /// Entries that the painter keeps until it has enough of them to wake a thread for: each wake costs the painter
    /// a call to the system, which for small shapes took longer than reading them.
    std::vector<Entry> pending;
    size_t pending_points = 0;
    uint64_t handed = 0;      ///< Operations handed over so far.
    bool handing = false;     ///< Whether the painter waits for the queue to get shorter.
    size_t waiting_data = 0;  ///< The points of the paths in the queue.
    bool ending = false;
    bool started = false;
    std::shared_ptr<const Clip> last_clip;
    std::shared_ptr<const RecordedPath> last_path;
    Box last_box;                   ///< Of the last path's points.
    std::vector<Context> contexts;  ///< One for each thread.
    std::vector<std::jthread> threads;
    CellGrid grid;

    /// Whether the two can touch a pixel in common, so that they are drawn in turn.
    bool Meet(const Entry& one, const Entry& other) const {
        const Box& box = one.operation->box;
        const Box& other_box = other.operation->box;
        if (!box.Meets(other_box)) return false;
        if (one.footprint && other.footprint) return one.footprint->Meets(*other.footprint);
        if (one.footprint)
            return one.footprint->Touches(other_box.left, other_box.top, other_box.right, other_box.bottom, grid);
        if (other.footprint) return other.footprint->Touches(box.left, box.top, box.right, box.bottom, grid);
        return true;
    }

    static void Unlink(Entry& earlier, Entry& later) {
        std::erase(earlier.after, &later);
        std::erase(later.before, &earlier);
    }

    /// Puts the entries handed over in the queue, each after those that it meets.
    void Enqueue() {
        for (Entry& entry : pending) {
            Entry& added = queue.emplace_back(std::move(entry));
            for (Entry& earlier : queue) {
                if (&earlier == &added) break;
                if (!Meet(earlier, added)) continue;
                added.before.push_back(&earlier);
                earlier.after.push_back(&added);
            }
        }
        pending.clear();
    }

    /// Whether finding the cells that an operation can touch may let others be drawn sooner than its box would.
    bool WantsFootprint(const Entry& entry) const {
        const Box& box = entry.operation->box;
        return !entry.footprint && !entry.measuring &&
               (box.right - box.left) * (box.bottom - box.top) > kMostCellsOfBox * grid.cell * grid.cell;
    }

    /// The first operation that nobody draws and that meets no earlier one still to be drawn, if any.
    Queue::iterator Next() {
        return std::ranges::find_if(queue, [](const Entry& entry) { return !entry.taken && entry.before.empty(); });
    }

    /// The first operation that waits for others and wants its cells found, if any.
    Queue::iterator ToMeasure() {
        return std::ranges::find_if(queue, [&](const Entry& entry) { return !entry.taken && WantsFootprint(entry); });
    }

    /// Finds the cells of an operation without holding the lock. If its entry still waits, they stand for its box from
    /// then on, and it is drawn in turn only with the others whose cells they meet.
    void Measure(std::unique_lock<std::mutex>& hold, Queue::iterator entry) {
        entry->measuring = true;
        const std::shared_ptr<const Operation> operation = entry->operation;
        const uint64_t number = entry->number;
        hold.unlock();
        auto footprint = std::make_shared<const PaintFootprint>(PaintFootprint::Of(
            operation->path->points, operation->path->parts, !operation->stroke,
            operation->fill_rule == CAIRO_FILL_RULE_EVEN_ODD, Reach(*operation) + kAntialiasing, grid));
        hold.lock();
        // One that was drawn meanwhile has left the queue.
        const auto found = std::ranges::find(queue, number, &Entry::number);
        if (found == queue.end()) return;
        found->footprint = std::move(footprint);
        found->measuring = false;
        for (Entry* earlier : std::vector(found->before)) {
            if (!Meet(*earlier, *found)) Unlink(*earlier, *found);
        }
        for (Entry* later : std::vector(found->after)) {
            if (!Meet(*found, *later)) Unlink(*found, *later);
        }
    }

    void Work(size_t thread) {
        cairo_t* const cairo = contexts[thread].get();
        std::shared_ptr<const Clip> clipped;
        std::unique_lock hold(lock);
        for (;;) {
            Queue::iterator entry, measure;
            more.wait(hold, [&] {
                entry = Next();
                measure = entry == queue.end() ? ToMeasure() : queue.end();
                return entry != queue.end() || measure != queue.end() || (ending && queue.empty());
            });
            if (entry == queue.end() && measure != queue.end()) {
                Measure(hold, measure);
                if (Next() != queue.end() || ToMeasure() != queue.end()) more.notify_one();
                continue;
            }
            if (entry == queue.end()) return;
            entry->taken = true;
            const std::shared_ptr<const Operation> operation = entry->operation;
            // Each thread that takes an operation wakes the next while others are ready, so that one that ends
            // wakes one thread, not all.
            if (Next() != queue.end() || ToMeasure() != queue.end()) more.notify_one();
            // The later operations that meet the box of a large one may not need to wait for it.
            if (WantsFootprint(*entry)) {
                Measure(hold, entry);
                if (Next() != queue.end()) more.notify_one();
            }
            hold.unlock();
            Draw(cairo, clipped, *operation);
            hold.lock();
            // The queue holds its entries where they are while others are added or removed.
            for (Entry* later : entry->after) std::erase(later->before, &*entry);
            waiting_data -= entry->points;
            queue.erase(entry);
            if (handing) drawn.notify_one();
            if (Next() != queue.end() || ToMeasure() != queue.end()) more.notify_one();
        }
    }
};

std::unique_ptr<ParallelPainter> ParallelPainter::For(cairo_t* cairo) {
    if (active) {
        active->Finish();
        return nullptr;
    }
    cairo_surface_t* const target = cairo_get_target(cairo);
    const Image image = ImageOf(target);
    if (!image.data || cairo_status(cairo) || cairo_get_group_target(cairo) != target || image.height < kLeastRows ||
        !IsAllowed(image))
        return nullptr;
    // Paths go over in the user's units, which only whole pixels of offset turn back into the same device units.
    double x = 0, y = 0, scale_x = 0, scale_y = 0;
    cairo_surface_get_device_offset(target, &x, &y);
    cairo_surface_get_device_scale(target, &scale_x, &scale_y);
    if (x != std::floor(x) || y != std::floor(y) || scale_x != 1 || scale_y != 1) return nullptr;
    const size_t threads = std::min<size_t>(kMostThreads, std::thread::hardware_concurrency());
    if (threads < 2) return nullptr;

    std::unique_ptr<ParallelPainter> painter(new ParallelPainter(cairo, target));
    Shared& shared = *painter->shared_;
    shared.grid = CellGrid::Over(-x, -y, image.width, image.height, kLeastCell, kMostCells);
    for (size_t thread = 0; thread < threads; ++thread) {
        shared.contexts.push_back(ContextOver(image, target));
        if (cairo_status(shared.contexts.back().get())) return nullptr;
    }
    try {
        for (size_t thread = 0; thread < threads; ++thread)
            shared.threads.emplace_back([&shared, thread] { shared.Work(thread); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    active = painter.get();
    return painter;
}

ParallelPainter::ParallelPainter(cairo_t* cairo, cairo_surface_t* target)
    : cairo_(cairo), target_(target), shared_(std::make_unique<Shared>()) {}

ParallelPainter::~ParallelPainter() {
    Finish();
    {
        const std::lock_guard hold(shared_->lock);
        shared_->ending = true;
    }
    shared_->more.notify_all();
    shared_->threads.clear();
    if (active == this) active = nullptr;
}

bool ParallelPainter::Fill(std::shared_ptr<const RecordedPath> path) {
    return Hand(std::move(path), false);
}

bool ParallelPainter::Stroke(std::shared_ptr<const RecordedPath> path) {
    return Hand(std::move(path), true);
}

bool ParallelPainter::Hand(std::shared_ptr<const RecordedPath> path, bool stroke) {
    cairo_t* const cairo = cairo_;
    if (cairo_status(cairo) || cairo_get_group_target(cairo) != target_) return false;
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    if (matrix.xx != 1 || matrix.yy != 1 || matrix.xy != 0 || matrix.yx != 0 || matrix.x0 != 0 || matrix.y0 != 0)
        return false;
    cairo_pattern_t* const source = cairo_get_source(cairo);
    if (cairo_pattern_get_type(source) != CAIRO_PATTERN_TYPE_SOLID) return false;

    // A clip of whole pixels comes as rectangles, the whole image when there is none; any other cannot be carried
    // over.
    cairo_rectangle_list_t* const boxes = cairo_copy_clip_rectangle_list(cairo);
    const bool whole_pixels = boxes->status == CAIRO_STATUS_SUCCESS;
    const std::span<const cairo_rectangle_t> clip(boxes->rectangles, whole_pixels ? boxes->num_rectangles : 0);
    Shared& shared = *shared_;
    double x = 0, y = 0;
    cairo_surface_get_device_offset(target_, &x, &y);
    const bool everywhere = clip.size() == 1 && clip[0].x <= -x && clip[0].y <= -y &&
                            clip[0].x + clip[0].width >= cairo_image_surface_get_width(target_) - x &&
                            clip[0].y + clip[0].height >= cairo_image_surface_get_height(target_) - y;
    const auto same = [](const cairo_rectangle_t& a, const cairo_rectangle_t& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    if (everywhere) {
        shared.last_clip = nullptr;
    } else if (whole_pixels && (!shared.last_clip || !std::ranges::equal(*shared.last_clip, clip, same))) {
        shared.last_clip = std::make_shared<const Clip>(clip.begin(), clip.end());
    }
    cairo_rectangle_list_destroy(boxes);
    if (!whole_pixels) return false;

    auto operation = std::make_shared<Operation>();
    operation->path = std::move(path);
    operation->source.reset(cairo_pattern_reference(source));
    operation->clip = shared.last_clip;
    operation->stroke = stroke;
    operation->mode = cairo_get_operator(cairo);
    operation->antialias = cairo_get_antialias(cairo);
    operation->tolerance = cairo_get_tolerance(cairo);
    operation->fill_rule = cairo_get_fill_rule(cairo);
    if (stroke) {
        operation->line_width = cairo_get_line_width(cairo);
        operation->cap = cairo_get_line_cap(cairo);
        operation->join = cairo_get_line_join(cairo);
        operation->miter_limit = cairo_get_miter_limit(cairo);
        operation->dashes.resize(static_cast<size_t>(cairo_get_dash_count(cairo)));
        cairo_get_dash(cairo, operation->dashes.data(), &operation->dash_offset);
    }
    // A shape is filled and then stroked with the same path.
    if (shared.last_path != operation->path) {
        shared.last_path = operation->path;
        shared.last_box = BoxOf(*operation->path);
    }
    operation->box = Widened(shared.last_box, Reach(*operation) + kAntialiasing);

    if (!shared.started) {
        cairo_surface_flush(target_);
        shared.started = true;
    }
    const size_t points = operation->path->points.size();
    shared.pending.push_back({std::move(operation), points, shared.handed++});
    shared.pending_points += points;
    if (shared.pending_points >= kLeastPointsHandedOver || shared.pending.size() >= kMostPending) HandOver();
    return true;
}

void ParallelPainter::HandOver() {
    Shared& shared = *shared_;
    if (shared.pending.empty()) return;
    {
        std::unique_lock hold(shared.lock);
        shared.handing = true;
        shared.drawn.wait(hold, [&] {
            return shared.queue.empty() ||
                   (shared.queue.size() < kMostWaiting && shared.waiting_data < kMostWaitingData);
        });
        shared.handing = false;
        shared.waiting_data += std::exchange(shared.pending_points, 0);
        shared.Enqueue();
    }
    shared.more.notify_one();
}

void ParallelPainter::Finish() {
    Shared& shared = *shared_;
    if (!shared.started) return;
    HandOver();
    {
        std::unique_lock hold(shared.lock);
        shared.handing = true;
        shared.drawn.wait(hold, [&] { return shared.queue.empty(); });
        shared.handing = false;
    }
    shared.started = false;
    cairo_surface_mark_dirty(target_);
    // Cairo lets nobody give a context an error of their choosing; a mapping that cannot be inverted stands for one, so
    // that whoever finishes the picture learns that it is short of something.
    if (std::ranges::any_of(shared.contexts, [](const Context& context) { return cairo_status(context.get()); }))
        cairo_scale(cairo_, 0, 0);
}

}  // namespace oxar::suite
