/// Persistence. `StreamWriter` and `StreamReader` are how every class writes and reads its fields:
///
///     HRESULT Bookmark::Save(IStream* stream, BOOL clear_dirty) {
///         StreamWriter out(stream, clear_dirty);
///         out.WriteVersion({1, 1, 1, 1, 2, 2});
///         return out.Write(extent_, name_).Result();
///     }
///
/// An object is saved as its class identifier, the 32-bit length of its data, and the data. For as long as the
/// outermost writer, reader or call on a stream lasts, objects keep their identity: the second time that one is
/// written only a reference to it is stored, so never change an object and write it again. Any seekable stream will do.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

#include "oxar/com/persistence.h"
#include "oxar/suite/coordinates.h"
#include "oxar/suite/object_stream.h"
#include "platform/kernos/object_table.h"
#include "platform/kernos/string.h"

namespace oxar {

/// A stream over bytes in memory.
struct IMemoryStream : IStream {
    OXAR_INTERFACE_ID("0CEA21BE-7DE5-4C86-BA65-290B99452DB3");

    /// The bytes stay the stream's, and are valid until it changes.
    virtual HRESULT GetBytes(const BYTE** bytes, uint32_t* size) = 0;  // 14
    /// A plain stream over the same bytes, which shares the position.
    virtual HRESULT GetStream(IStream** stream) = 0;  // 15
};

/// A stream that starts with a copy of `contents`, at position 0.
HRESULT CreateMemoryStream(std::span<const BYTE> contents, IMemoryStream** stream);

/// Lays a document's version and folder over a stream of bytes.
HRESULT CreateDocumentStream(IStream* bytes, int32_t document_version, std::u16string_view folder,
                             IObjectStream** stream);

/// The newest version for a stream that is no document's.
int32_t KxStreamGetDocumentVersion(IStream* stream);
/// Empty for a stream that is no document's.
String KxStreamGetDocumentFolder(IStream* stream);
/// A class's stream version for a document version; a short table's last entry serves the later documents.
int16_t KxStreamGetSaveVersion(int32_t document_version, std::span<const int16_t> versions);

// Fewer bytes than asked for are a failure.
HRESULT KxStreamRead(IStream* stream, void* value, ULONG count, ULONG* done = nullptr);
HRESULT KxStreamWrite(IStream* stream, const void* value, ULONG count, ULONG* done = nullptr);

/// Writes an object, or null. One that the stream's document version cannot hold is written as the substitute that
/// it names through `IDocumentVersionSupport`; E_FAIL when it names none.
HRESULT SaveObject(IUnknown* object, IStream* stream, BOOL clear_dirty);
/// Reads what `SaveObject` wrote. After a failure the stream stands behind the object or, when the object's end
/// cannot be found, at its own end.
HRESULT LoadObject(void** object, REFIID iid, IStream* stream, IUnknown* outer = nullptr);
/// As `LoadObject`, but when the object was made and then failed to read its data, it is handed out too, as far as it
/// was read, beside that failure.
HRESULT LoadObjectOrPart(void** object, REFIID iid, IStream* stream);
/// Reads what `SaveObject` wrote into an existing object; E_FAIL when that is of another class.
HRESULT LoadObjectInto(IPersistStream* object, IStream* stream);

/// S_FALSE, with the stream ready for what follows, for a null object or one that cannot be read. A failure means
/// that the object's end cannot be found.
HRESULT ExtraSafeReadObject(void** object, REFIID iid, IStream* stream);

/// Values that are stored as their bytes in memory.
template <class T>
concept PlainStreamValue = (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T> ||
                           std::is_same_v<T, GUID> || std::is_same_v<T, RECT> || std::is_same_v<T, WKSPoint> ||
                           std::is_same_v<T, WKSPointZ> || std::is_same_v<T, WKSEnvelope>;

/// What writers and readers share: after the first failure they do nothing, and `Result` answers that failure.
class StreamCursor {
public:
    [[nodiscard]] HRESULT Result() const { return result_; }
    bool Ok() const { return SUCCEEDED(result_); }
    /// Takes in the result of a step that was done by other means, or a verdict on what was read.
    void Check(HRESULT result) {
        if (Ok() && FAILED(result)) result_ = result;
    }

    IStream* Stream() const { return stream_; }
    int32_t DocumentVersion() const { return KxStreamGetDocumentVersion(stream_); }

    /// To be called first by an object that its own contents refer back to, as surrounds do to their map. A cycle
    /// that passes through no such object fails, so that a corrupt file cannot make a group its own member.
    void AllowReferencesTo(IPersistStream* self) {
        if (Ok()) Check(table_->AllowReferencesTo(self));
    }

protected:
    StreamCursor(IStream* stream, ObjectTable::Direction direction)
        : stream_(stream), table_(stream, direction), result_(stream ? S_OK : E_POINTER) {}

private:
    IStream* stream_;
    ObjectTable::Scope table_;
    HRESULT result_;
};

class StreamWriter : public StreamCursor {
public:
    /// `clear_dirty` is passed on to the objects that are written.
    explicit StreamWriter(IStream* stream, BOOL clear_dirty = FALSE)
        : StreamCursor(stream, ObjectTable::Direction::Save), clear_dirty_(clear_dirty) {}

    /// Writes plain values, bools (one byte), texts, variants, objects (null allowed) and vectors of these (a 32-bit
    /// count first).
    template <class... Values>
    StreamWriter& Write(const Values&... values) {
        (WriteValue(values), ...);
        return *this;
    }

    StreamWriter& WriteBytes(const void* bytes, size_t count);

    /// Writes and answers the class's 16-bit version for the stream's document version. A negative entry refuses
    /// that document with E_FAIL.
    int16_t WriteVersion(std::span<const int16_t> versions);
    int16_t WriteVersion(std::initializer_list<int16_t> versions) {
        return WriteVersion(std::span(versions.begin(), versions.size()));
    }

private:
    template <PlainStreamValue T>
    void WriteValue(const T& value) {
        WriteBytes(&value, sizeof value);
    }
    template <std::same_as<bool> T>
    void WriteValue(T value) {
        WriteValue(static_cast<BYTE>(value));
    }
    void WriteValue(std::u16string_view text);
    void WriteValue(const BString& text) { WriteValue(text.View()); }
    void WriteValue(const VARIANT& value);
    void WriteValue(IUnknown* object);

    template <class T>
    void WriteValue(const std::vector<T>& values) {
        WriteCount(values.size());
        if constexpr (PlainStreamValue<T>) {
            WriteBytes(values.data(), values.size() * sizeof(T));
        } else {
            for (const T& value : values) WriteValue(value);
        }
    }

    void WriteCount(size_t count);

    BOOL clear_dirty_;
};

class StreamReader : public StreamCursor {
public:
    explicit StreamReader(IStream* stream) : StreamCursor(stream, ObjectTable::Direction::Load) {}

    /// Reads what `StreamWriter::Write` wrote. A value that cannot be read stays as it was.
    template <class... Values>
    StreamReader& Read(Values&... values) {
        (ReadValue(values), ...);
        return *this;
    }

    /// The next value; zero, empty or null after a failure.
    template <class T>
    T Get() {
        T value{};
        ReadValue(value);
        return value;
    }

    StreamReader& ReadBytes(void* bytes, size_t count);

    /// Reads an object that can be done without: one that cannot be read becomes null, and is no failure.
    template <class Interface>
    StreamReader& ReadOrSkip(ComPtr<Interface>& object) {
        if (Ok()) Check(ExtraSafeReadObject(object.PutVoid(), Interface::kIid, Stream()));
        return *this;
    }

    /// Reads a class's 16-bit version; E_FAIL unless it is from 1 to `newest`. Answers 0 after a failure.
    int16_t ReadVersion(int16_t newest);

    /// Reads a 32-bit count; E_FAIL when it is negative. Loop with `in.Ok() && i < count`, and reserve nothing by it.
    int32_t ReadCount();

private:
    template <PlainStreamValue T>
    void ReadValue(T& value) {
        T read{};
        if (ReadBytes(&read, sizeof read).Ok()) value = read;
    }
    void ReadValue(bool& value);
    void ReadValue(std::u16string& text) { ReadPlainSequence(text); }
    void ReadValue(BString& text);
    void ReadValue(Variant& value);

    template <class Interface>
    void ReadValue(ComPtr<Interface>& object) {
        ComPtr<Interface> read;
        if (Ok()) Check(LoadObject(read.PutVoid(), Interface::kIid, Stream()));
        if (Ok()) object = std::move(read);
    }

    template <class T>
    void ReadValue(std::vector<T>& values) {
        if constexpr (PlainStreamValue<T>) {
            ReadPlainSequence(values);
        } else {
            std::vector<T> read;
            for (int32_t left = ReadCount(); left > 0 && Ok(); --left) read.push_back(Get<T>());
            if (Ok()) values = std::move(read);
        }
    }

    /// Grows only as the bytes really arrive, so that a corrupt count costs no memory.
    template <class Sequence>
    void ReadPlainSequence(Sequence& values) {
        constexpr size_t kItemsAtOnce = 4096;
        Sequence read;
        for (const auto count = static_cast<size_t>(ReadCount()); Ok() && read.size() < count;) {
            const size_t done = read.size();
            read.resize(std::min(count, done + kItemsAtOnce));
            ReadBytes(&read[done], (read.size() - done) * sizeof read[0]);
        }
        if (Ok()) values = std::move(read);
    }
};

}  // namespace oxar
