/// What is remembered about a stream's objects while it is being written or read.
#pragma once

#include <optional>
#include <unordered_map>

#include "oxar/com/persistence.h"

namespace oxar {

/// Writes and reads the records of objects, and keeps their identity.
///
/// An object is known by the position at which its data starts, and a reference stores the distance back to there.
/// So saved bytes mean the same wherever they lie, stepping over an object disturbs no numbering, and an object that
/// was first written inside one that cannot be read is still found: it is loaded from its place when it is needed.
class ObjectTable {
public:
    enum class Direction { Save, Load };
    class Scope;

    /// Objects nest no deeper than this, so that no stream can exhaust the stack.
    static constexpr int kMaxDepth = 100;

    explicit ObjectTable(IStream* stream) : stream_(stream) {}

    HRESULT Save(IUnknown* object, BOOL clear_dirty);

    struct Loaded {
        HRESULT result = S_OK;
        ComPtr<IUnknown> object = nullptr;
        bool end_found = true;                  ///< Whether the stream stands behind the record.
        ComPtr<IUnknown> unfinished = nullptr;  ///< After a failure: the object, when it was made but not read.
    };
    /// Creates the saved object under `outer`, unless an `existing` one is to be filled.
    Loaded Load(IUnknown* outer, IPersistStream* existing);

    /// Also enters an object that a client saves or loads directly, without a record of its own.
    HRESULT AllowReferencesTo(IPersistStream* self);

private:
    struct Entry {
        ComPtr<IUnknown> object;  ///< Held, so that no later object can have its address.
        HRESULT result = S_OK;
        int open_at_depth = 0;  ///< Not 0 while the object is being saved or loaded.
    };

    struct Record {
        CLSID id{};
        uint64_t start = 0;  ///< Of the data.
        uint64_t end = 0;
    };

    class Nesting;

    HRESULT SaveRecord(IUnknown* identity, BOOL clear_dirty);
    HRESULT SaveReference(uint64_t target);
    HRESULT ReadRecord(Record& record);
    Loaded LoadRecord(const Record& record, IUnknown* outer, IPersistStream* existing);
    HRESULT LoadData(const Record& record, IUnknown* outer, IPersistStream* existing, Entry& entry);
    Loaded LoadReference(const Record& reference);
    Loaded Resolve(const Entry& entry) const;
    HRESULT CheckReferable(const Entry& entry) const;

    IStream* stream_;
    std::unordered_map<uint64_t, Entry> entries_;
    std::unordered_map<IUnknown*, uint64_t> positions_;
    int depth_ = 1;
    /// The depth of the innermost open object that allows references to itself; 0 when there is none.
    int referable_depth_ = 0;
    /// The end of the innermost open record, or of the stream; 0 until it is needed.
    uint64_t limit_ = 0;
};

/// Finds the table of the work that is under way on a stream, on this thread, or begins one.
class ObjectTable::Scope {
public:
    Scope(IStream* stream, Direction direction);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

    ObjectTable* operator->() const { return table_; }

private:
    Direction direction_;
    std::optional<ObjectTable> own_table_;
    ObjectTable* table_ = nullptr;
    Scope* enclosing_ = nullptr;
};

}  // namespace oxar
