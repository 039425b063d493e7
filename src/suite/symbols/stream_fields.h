/// The stream form of a record that describes its fields: a version, then the fields in their order, without keys.
#pragma once

#include <optional>

#include "platform/kernos/streams.h"
#include "suite/symbols/owned.h"

namespace oxar::suite {

// Written before the fields and handed to ReadVersion. The fields carry no keys, so a change to a
// record's field list alters the layout this number stands for.
inline constexpr int16_t kRecordVersion = 1;

// A visitor for Describe: each field call lands in the overload for its type, and nested records
// recurse with the same writer. FieldReader has to consume exactly what is written here, in the
// same order.
class FieldWriter {
public:
    template <class Record>
    static HRESULT Save(IStream* stream, Record& record) {
        FieldWriter writer(stream);
        writer.out_.WriteVersion({kRecordVersion});
        record.Describe(writer);
        return writer.out_.Result();
    }

    template <class T>
    void operator()(const WCHAR*, T& value) {
        if constexpr (requires { &T::template Describe<FieldWriter>; }) {
            value.Describe(*this);
        } else {
            out_.Write(value);
        }
    }

    template <class Interface>
    void operator()(const WCHAR*, Owned<Interface>& object) {
        out_.Write(object.Get());
    }

    template <class Interface>
    void operator()(const WCHAR* key, std::vector<Owned<Interface>>& objects) {
        out_.Write(static_cast<int32_t>(objects.size()));
        for (auto& object : objects) (*this)(key, object);
    }

    template <class T>
    void operator()(const WCHAR* key, std::optional<T>& value) {
        // An absent value costs only this flag; the reader tests the same flag before it reads on.
        out_.Write(value.has_value());
        if (value) (*this)(key, *value);
    }

    template <class Enum>
    void operator()(const WCHAR*, Enum& value, Enum) {
        out_.Write(value);
    }

private:
    explicit FieldWriter(IStream* stream) : out_(stream) {}

    StreamWriter out_;
};

// Fills the record in place as it goes, so a failed Load can leave it partly changed.
class FieldReader {
public:
    template <class Record>
    static HRESULT Load(IStream* stream, Record& record) {
        FieldReader reader(stream);
        reader.in_.ReadVersion(kRecordVersion);
        record.Describe(reader);
        return reader.in_.Result();
    }

    template <class T>
    void operator()(const WCHAR*, T& value) {
        if constexpr (requires { &T::template Describe<FieldReader>; }) {
            value.Describe(*this);
        } else {
            in_.Read(value);
        }
    }

    template <class Interface>
    void operator()(const WCHAR*, Owned<Interface>& object) {
        object = Owned<Interface>::Adopt(in_.Get<ComPtr<Interface>>());
    }

    template <class Interface>
    void operator()(const WCHAR*, std::vector<Owned<Interface>>& objects) {
        objects.clear();
        for (auto& object : in_.Get<std::vector<ComPtr<Interface>>>()) {
            // Null entries are dropped, so the list can end up shorter than the one in the stream,
            // and its users may rely on objects being there.
            if (object) objects.push_back(Owned<Interface>::Adopt(std::move(object)));
        }
    }

    template <class T>
    void operator()(const WCHAR* key, std::optional<T>& value) {
        if (!in_.Get<bool>()) return value.reset();
        // Starts from defaults, so nothing of the former value shows through.
        value = T{};
        (*this)(key, *value);
    }

    template <class Enum>
    void operator()(const WCHAR*, Enum& value, Enum last) {
        in_.Read(value);
        // The valid range runs from the enum's zero to `last`: with a last value of 1, a stored 2
        // is reported as E_FAIL.
        if (value < Enum{} || value > last) in_.Check(E_FAIL);
    }

private:
    explicit FieldReader(IStream* stream) : in_(stream) {}

    StreamReader in_;
};

/// The body of `GetSizeMax`: saves the object and counts the bytes.
inline HRESULT MeasureSavedSize(IPersistStream* object, uint64_t* size) {
    OXAR_CLEAR_OUT(size);
    ComPtr<IMemoryStream> stream;
    OXAR_RETURN_IF_FAILED(CreateMemoryStream({}, stream.Put()));
    OXAR_RETURN_IF_FAILED(object->Save(stream, FALSE));
    // The stream started empty, so its end position is the number of bytes saved.
    return stream->Seek(0, STREAM_SEEK_END, size);
}

}  // namespace oxar::suite
