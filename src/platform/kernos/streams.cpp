/*
 * Saves and loads objects and plain values on an IStream. The functions for objects open an
 * ObjectTable::Scope, so that calls made from inside an object's Save or Load share the table of
 * the outer call; the loading ones differ in how they pass on a failure. StreamWriter and
 * StreamReader build on them and leave the stream alone once Ok() is false. Their layouts have to
 * match: what a WriteValue puts down, the ReadValue for it expects in the same order.
 */
#include "platform/kernos/streams.h"

#include "oxar/com/errors.h"
#include "oxar/com/interface_list.h"
#include "oxar/com/properties.h"
#include "platform/os/byte_stream.h"

namespace oxar {
namespace {

using Direction = ObjectTable::Direction;

class MemoryStream final : public CountedObject<ByteStream<IMemoryStream>, Inherited<IStream>> {
public:
    explicit MemoryStream(std::span<const BYTE> contents) { SetBytes({contents.begin(), contents.end()}); }

    // Hands out a pointer into the stream's own buffer, not a copy, so it must not be used after
    // the stream is gone or its contents have changed.
    HRESULT GetBytes(const BYTE** bytes, uint32_t* size) override {
        if (!bytes || !size) return E_POINTER;
        *bytes = Bytes().data();
        *size = static_cast<uint32_t>(Bytes().size());
        return S_OK;
    }

    HRESULT GetStream(IStream** stream) override { return ComPtr<IStream>(this).CopyTo(stream); }
};

// A saved null has no object but a result of S_OK, so it reaches the caller as success with a null
// pointer.
HRESULT HandOut(const ObjectTable::Loaded& loaded, REFIID iid, void** object) {
    return loaded.object ? loaded.object->QueryInterface(iid, object) : loaded.result;
}

/// The size of a variant's value when it is a plain one; else nothing.
std::optional<size_t> PlainSize(VARTYPE type) {
    // A size of 0 differs from no size: VT_EMPTY and VT_NULL are stored as their type alone.
    switch (type) {
        case VT_EMPTY:
        case VT_NULL: return 0;
        case VT_UI1: return 1;
        case VT_I2:
        case VT_BOOL: return 2;
        case VT_I4:
        case VT_UI4:
        case VT_R4:
        case VT_ERROR: return 4;
        case VT_I8:
        case VT_R8:
        case VT_DATE: return 8;
        default: return std::nullopt;
    }
}

}  // namespace

HRESULT CreateMemoryStream(std::span<const BYTE> contents, IMemoryStream** stream) {
    return Make<MemoryStream>(contents).CopyTo(stream);
}

// A stream that is not an IObjectStream counts as a document of the newest version.
int32_t KxStreamGetDocumentVersion(IStream* stream) {
    int32_t version = kNewestDocumentVersion;
    if (const auto document = As<IObjectStream>(stream)) document->GetDocumentVersion(&version);
    return version;
}

String KxStreamGetDocumentFolder(IStream* stream) {
    BString folder;
    if (const auto document = As<IObjectStream>(stream)) document->GetDocumentFolder(folder.Put());
    return folder;
}

int16_t KxStreamGetSaveVersion(int32_t document_version, std::span<const int16_t> versions) {
    if (versions.empty() || document_version < 0) return -1;
    // The document version is the index, and versions past the end use the last entry: with {1, 1,
    // 2}, version 1 gives 1, while 2 and 5 both give 2.
    return versions[std::min(static_cast<size_t>(document_version), versions.size() - 1)];
}

HRESULT KxStreamRead(IStream* stream, void* value, ULONG count, ULONG* done) {
    if (!stream) return E_POINTER;
    ULONG read = 0;
    const HRESULT result = stream->Read(value, count, &read);
    if (done) *done = read;
    OXAR_RETURN_IF_FAILED(result);
    // A stream may report success for a short read, so the count decides.
    return read == count ? S_OK : ReportError(STG_E_READFAULT, u"the saved data ends too early");
}

HRESULT KxStreamWrite(IStream* stream, const void* value, ULONG count, ULONG* done) {
    if (!stream) return E_POINTER;
    ULONG written = 0;
    const HRESULT result = stream->Write(value, count, &written);
    if (done) *done = written;
    OXAR_RETURN_IF_FAILED(result);
    return written == count ? S_OK : STG_E_WRITEFAULT;
}

HRESULT SaveObject(IUnknown* object, IStream* stream, BOOL clear_dirty) {
    if (!stream) return E_POINTER;
    // The temporary scope lives until the end of the full expression and so covers the whole Save.
    return ObjectTable::Scope(stream, Direction::Save)->Save(object, clear_dirty);
}

HRESULT LoadObject(void** object, REFIID iid, IStream* stream, IUnknown* outer) {
    OXAR_CLEAR_OUT(object);
    if (!stream) return E_POINTER;
    // COM allows an object that is created under an outer one to be asked only for IUnknown.
    if (outer && iid != IUnknown::kIid) return CLASS_E_NOAGGREGATION;
    const ObjectTable::Scope table(stream, Direction::Load);
    return HandOut(table->Load(outer, nullptr), iid, object);
}

HRESULT LoadObjectOrPart(void** object, REFIID iid, IStream* stream) {
    OXAR_CLEAR_OUT(object);
    if (!stream) return E_POINTER;
    const ObjectTable::Scope table(stream, Direction::Load);
    const ObjectTable::Loaded loaded = table->Load(nullptr, nullptr);
    if (SUCCEEDED(loaded.result) || !loaded.unfinished) return HandOut(loaded, iid, object);
    // The caller gets both the partly read object and the failure, so it has to release the object
    // although the call failed.
    loaded.unfinished->QueryInterface(iid, object);
    return loaded.result;
}

HRESULT LoadObjectInto(IPersistStream* object, IStream* stream) {
    if (!object || !stream) return E_POINTER;
    return ObjectTable::Scope(stream, Direction::Load)->Load(nullptr, object).result;
}

HRESULT ExtraSafeReadObject(void** object, REFIID iid, IStream* stream) {
    OXAR_CLEAR_OUT(object);
    if (!stream) return E_POINTER;
    const ObjectTable::Scope table(stream, Direction::Load);
    const ObjectTable::Loaded loaded = table->Load(nullptr, nullptr);
    // Without the record's end, reading cannot go on, so this failure is passed on. Other failures
    // to deliver an object become S_FALSE with a null object, as does a saved null.
    if (!loaded.end_found) return loaded.result;
    // The failure ends here, and so does its description.
    if (FAILED(HandOut(loaded, iid, object))) SetErrorInfo(0, nullptr);
    return *object ? S_OK : S_FALSE;
}

StreamWriter& StreamWriter::WriteBytes(const void* bytes, size_t count) {
    // Checked before the cast to 32 bits, which would turn 4294967297 into 1.
    if (count > UINT32_MAX) Check(STG_E_MEDIUMFULL);
    if (Ok() && count > 0) Check(KxStreamWrite(Stream(), bytes, static_cast<ULONG>(count)));
    return *this;
}

int16_t StreamWriter::WriteVersion(std::span<const int16_t> versions) {
    const int16_t version = KxStreamGetSaveVersion(DocumentVersion(), versions);
    if (version < 0) Check(E_FAIL);
    Write(version);
    return version;
}

void StreamWriter::WriteCount(size_t count) {
    if (count > INT32_MAX) Check(STG_E_MEDIUMFULL);
    Write(static_cast<int32_t>(count));
}

// Stores the number of UTF-16 units, then the units without a terminator: 3 units take 4 + 6 = 10
// bytes.
void StreamWriter::WriteValue(std::u16string_view text) {
    WriteCount(text.size());
    WriteBytes(text.data(), text.size() * sizeof(WCHAR));
}

void StreamWriter::WriteValue(const VARIANT& value) {
    Write(value.vt);
    if (const auto size = PlainSize(value.vt)) {
        // The members of the union share one address, so llVal serves for every plain type, and
        // only the bytes in use are written.
        WriteBytes(&value.llVal, *size);
    } else if (value.vt == VT_BSTR) {
        Write(View(value.bstrVal));
    } else if (value.vt == VT_UNKNOWN) {
        Write(value.punkVal);
    } else {
        Check(DISP_E_BADVARTYPE);
    }
}

void StreamWriter::WriteValue(IUnknown* object) {
    if (Ok()) Check(SaveObject(object, Stream(), clear_dirty_));
}

StreamReader& StreamReader::ReadBytes(void* bytes, size_t count) {
    if (count > UINT32_MAX) Check(STG_E_READFAULT);
    if (Ok() && count > 0) Check(KxStreamRead(Stream(), bytes, static_cast<ULONG>(count)));
    return *this;
}

int16_t StreamReader::ReadVersion(int16_t newest) {
    const auto version = Get<int16_t>();
    // Versions run from 1 to the newest: with a newest of 3, both 0 and 4 are refused. After a
    // failure the method returns 0, which is no valid version.
    if (Ok() && (version < 1 || version > newest)) {
        Check(ReportError(E_FAIL, String::Format(u"a saved object has the unknown version %d", version)));
    }
    return Ok() ? version : int16_t{0};
}

int32_t StreamReader::ReadCount() {
    const auto count = Get<int32_t>();
    if (count < 0) Check(E_FAIL);
    // A failed read gives 0, so that a loop over the count does not run.
    return Ok() ? count : 0;
}

void StreamReader::ReadValue(bool& value) {
    const auto byte = Get<BYTE>();
    if (Ok()) value = byte != 0;
}

void StreamReader::ReadValue(BString& text) {
    const auto read = Get<std::u16string>();
    if (Ok()) text = BString(read);
}

void StreamReader::ReadValue(Variant& value) {
    const auto type = Get<VARTYPE>();
    // Filled separately and moved over only at the end, so a failed read leaves the caller's value
    // as it was.
    Variant read;
    if (const auto size = PlainSize(type)) {
        read.vt = type;
        ReadBytes(&read.llVal, *size);
    } else if (type == VT_BSTR) {
        read = Variant(std::u16string_view(Get<std::u16string>()));
    } else if (type == VT_UNKNOWN) {
        read = Variant(Get<ComPtr<IUnknown>>().Get());
    } else {
        Check(DISP_E_BADVARTYPE);
    }
    if (Ok()) value = std::move(read);
}

}  // namespace oxar
