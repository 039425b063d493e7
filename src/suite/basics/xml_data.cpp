/// The XML data object, and the wrapper for objects that have only a stream form.
#include <algorithm>
#include <charconv>
#include <memory>
#include <pugixml.hpp>
#include <sstream>

#include "oxar/com/errors.h"
#include "oxar/com/text.h"
#include "oxar/suite/number_formats.h"
#include "oxar/suite/symbols.h"
#include "oxar/suite/xml.h"
#include "platform/kernos/streams.h"
#include "platform/kernos/xml.h"
#include "suite/basics/classes.h"

namespace oxar::suite {
namespace {

constexpr const char* kRootName = "Object";
constexpr const char* kTypeAttribute = "type";
constexpr const char* kNamespaceAttribute = "xmlns";
constexpr const char* kNullAttribute = "nil";

// Both members refer to data elsewhere, so an entry may name only string literals and CLSID
// constants that outlive the table.
struct XmlType {
    std::u16string_view name;
    const CLSID& id;
};

/// The only classes that a text can make us create by name. The general names stand for the simple classes.
constexpr XmlType kXmlTypes[] = {
    {u"RgbColor", CLSID_RgbColor},
    {u"LineSymbol", CLSID_SimpleLineSymbol},
    {u"SimpleLineSymbol", CLSID_SimpleLineSymbol},
    {u"FillSymbol", CLSID_SimpleFillSymbol},
    {u"SimpleFillSymbol", CLSID_SimpleFillSymbol},
    {u"SimpleMarkerSymbol", CLSID_SimpleMarkerSymbol},
    {u"CharacterMarkerSymbol", CLSID_CharacterMarkerSymbol},
    {u"TextSymbol", CLSID_TextSymbol},
    {u"NumericFormat", CLSID_NumericFormat},
    {u"XMLObjectWrapper", CLSID_XMLObjectWrapper},
};

// Names are matched exactly, including case. A name outside the table gives null, which ReadObject
// reports as an unknown type.
ComPtr<IXMLSerialize> CreateOfType(std::u16string_view name) {
    for (const XmlType& type : kXmlTypes) {
        if (type.name == name) return Create<IXMLSerialize>(type.id);
    }
    return nullptr;
}

/// Keys become element names, which are written without escaping.
bool IsKey(std::u16string_view key) {
    const auto is_letter = [](char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    const auto is_letter_or_digit = [&](char16_t c) { return is_letter(c) || (c >= '0' && c <= '9'); };
    // The empty test must come first, since front() on an empty view is undefined. "Line_1"
    // passes; "1Line", "a-b" and "a b" do not.
    return !key.empty() && is_letter(key.front()) && std::all_of(key.begin(), key.end(), is_letter_or_digit);
}

/// The shortest text that reads back as the same number, whatever the locale.
template <class Number>
std::string Spell(Number value) {
    // The shortest form of a double takes at most 24 characters, so 32 are enough and the error
    // code needs no test.
    char text[32];
    // to_chars writes no terminating zero, so the string is built from the range up to the
    // returned end.
    return {text, std::to_chars(text, std::end(text), value).ptr};
}

// A view of one element in an XML document. Nested objects get a view of a child element in the
// same document, so reading an object tree copies no XML. Values are found by key with Find and
// then read by index, while the writing methods append children.
class XMLData final : public Implements<Unknown, IXMLData> {
public:
    OXAR_CLASS(XMLData, CLSID_XMLData);

    // Starts a new document with an empty root element, ready for writing.
    explicit XMLData(IUnknown* outer)
        : Implements(outer),
          document_(std::make_shared<pugi::xml_document>()),
          node_(document_->append_child(kRootName)) {}
    // Shares the document of another XMLData and looks at one of its elements; ReadObject uses it
    // for nested objects.
    XMLData(std::shared_ptr<pugi::xml_document> document, pugi::xml_node node)
        : document_(std::move(document)), node_(node) {}

    HRESULT GetTypeName(BSTR* name) override { return CopyOut(Attribute(node_, kTypeAttribute), name); }
    HRESULT SetTypeName(BSTR name) override { return SetAttribute(kTypeAttribute, name); }
    HRESULT GetNamespace(BSTR* uri) override { return CopyOut(Attribute(node_, kNamespaceAttribute), uri); }
    HRESULT SetNamespace(BSTR uri) override { return SetAttribute(kNamespaceAttribute, uri); }

    HRESULT Find(BSTR key, int32_t* index) override {
        OXAR_CLEAR_OUT(index);
        const std::string name = ToUtf8(View(key));
        for (const pugi::xml_node child : node_.children()) {
            if (child.type() == pugi::node_element && name == child.name()) return S_OK;
            // Children of any kind are counted, not only elements, because Child walks them the
            // same way. With a text, then A, then B, the key "B" gives 2. If the key is missing
            // the index becomes -1, which the Read methods refuse.
            ++*index;
        }
        *index = -1;
        return S_FALSE;
    }

    HRESULT ReadString(int32_t index, BSTR* value) override {
        OXAR_CLEAR_OUT(value);
        const pugi::xml_node child = Child(index);
        return child ? CopyOut(ToUtf16(child.text().get()), value) : E_INVALIDARG;
    }

    HRESULT ReadShort(int32_t index, int16_t* value) override { return ReadNumber(index, value); }
    HRESULT ReadDouble(int32_t index, double* value) override { return ReadNumber(index, value); }

    HRESULT ReadObject(int32_t index, BSTR uri, BSTR type_name, IUnknown** object) override {
        OXAR_CLEAR_OUT(object);
        const pugi::xml_node child = Child(index);
        if (!child) return E_INVALIDARG;
        // A child marked as nil stands for a null object: the call succeeds and the result stays
        // null. WriteObject writes this mark.
        if (child.attribute(kNullAttribute).as_bool()) return S_OK;
        return Guarded([&] {
            const std::u16string own_type = Attribute(child, kTypeAttribute);
            const std::u16string own_uri = Attribute(child, kNamespaceAttribute);
            // The type written in the XML wins; the caller's type name serves only where the
            // element has none. The namespace stands in the way only if both sides give one and
            // they differ.
            const std::u16string type = own_type.empty() ? std::u16string(View(type_name)) : own_type;
            const auto created =
                own_uri.empty() || View(uri).empty() || own_uri == View(uri) ? CreateOfType(type) : nullptr;
            if (!created) return ReportError(E_FAIL, u"Unknown XML type \"" + type + u"\".");
            OXAR_RETURN_IF_FAILED(created->ReadXml(Make<XMLData>(document_, child)));
            // A wrapper is only a carrier for the XML form, so the caller receives the object
            // inside it, not the wrapper.
            const auto wrapper = created.As<IXMLObjectWrapper>();
            return wrapper ? wrapper->GetWrapped(object) : created.As<IUnknown>().CopyTo(object);
        });
    }

    HRESULT WriteString(BSTR key, BSTR value) override { return WriteText(key, ToUtf8(View(value))); }
    HRESULT WriteShort(BSTR key, int16_t value) override { return WriteText(key, Spell(value)); }
    HRESULT WriteDouble(BSTR key, double value) override { return WriteText(key, Spell(value)); }

    HRESULT WriteObject(BSTR key, IUnknown* object) override {
        // Checked before anything is written, as the key becomes the element name.
        if (!IsKey(View(key))) return E_INVALIDARG;
        const auto source = As<IXMLSerialize>(object);
        // A null object may be written, but one that has no XML form is refused.
        if (object && !source) return E_NOINTERFACE;
        return Guarded([&] {
            // Written apart, so that a failure leaves no half of an object behind.
            const auto nested = Make<XMLData>(nullptr);
            if (source) OXAR_RETURN_IF_FAILED(source->WriteXml(nested));
            if (!source) nested->node_.append_attribute(kNullAttribute) = true;
            // The copy is appended under the root name that each new document has, then renamed to
            // the key.
            return node_.append_copy(nested->node_).set_name(ToUtf8(View(key)).c_str()) ? S_OK : E_OUTOFMEMORY;
        });
    }

    HRESULT SaveToText(BSTR* xml) override {
        return Guarded([&] {
            std::ostringstream text;
            // Prints only this element and what it contains, so saving a nested view gives just
            // that part of the document.
            node_.print(text, "  ");
            return CopyOut(ToUtf16(text.str()), xml);
        });
    }

    HRESULT LoadFromText(BSTR xml) override {
        return Guarded([&] {
            // Texts are values: neither their line ends nor their blanks are tidied.
            constexpr unsigned kOptions = (pugi::parse_default | pugi::parse_ws_pcdata_single) & ~pugi::parse_eol;
            // The text is parsed into a new document, so malformed XML is reported and the present
            // content stays. Other views of the old document keep it alive and do not see the new
            // one.
            auto document = std::make_shared<pugi::xml_document>();
            const pugi::xml_parse_result parsed = document->load_string(ToUtf8(View(xml)).c_str(), kOptions);
            if (!parsed) return ReportError(E_INVALIDARG, u"Malformed XML: " + ToUtf16(parsed.description()));
            // The element is taken while the local pointer still holds the document; the next line
            // moves that pointer away.
            node_ = document->document_element();
            return Store(document_, std::move(document));
        });
    }

private:
    static std::u16string Attribute(pugi::xml_node node, const char* name) {
        return ToUtf16(node.attribute(name).value());
    }

    HRESULT SetAttribute(const char* name, BSTR value) {
        // An existing attribute is reused, so setting a type name or namespace twice does not
        // leave two attributes of one name.
        pugi::xml_attribute attribute = node_.attribute(name) ? node_.attribute(name) : node_.append_attribute(name);
        return attribute.set_value(ToUtf8(View(value)).c_str()) ? S_OK : E_OUTOFMEMORY;
    }

    pugi::xml_node Child(int32_t index) const {
        pugi::xml_node child = index >= 0 ? node_.first_child() : pugi::xml_node();
        // Walks the siblings one by one, so the cost grows with the index. A negative index or one
        // past the end gives a null node, which callers test for.
        for (; child && index > 0; --index) child = child.next_sibling();
        return child;
    }

    // Accepts a number with blanks around it and nothing else. The result does not depend on the
    // locale, which matches how Spell writes numbers.
    template <class Number>
    HRESULT ReadNumber(int32_t index, Number* value) const {
        OXAR_CLEAR_OUT(value);
        const pugi::xml_node child = Child(index);
        if (!child) return E_INVALIDARG;
        constexpr std::string_view kBlanks = " \t\r\n";
        std::string_view text = child.text().get();
        // If the text has only blanks, find_last_not_of gives npos, and adding 1 wraps to 0, so
        // the text becomes empty and is refused below. "  12 " becomes "  12" here and "12" after
        // the next line.
        text = text.substr(0, text.find_last_not_of(kBlanks) + 1);
        text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
        const char* const end = text.data() + text.size();
        const std::from_chars_result read = std::from_chars(text.data(), end, *value);
        // The text is a number but does not fit the type: 40000 read as a short ends here.
        if (read.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
        // The whole text must have been used. "12px" stops at the p, and "1.5" read as a short
        // stops at the point, so both are type mismatches.
        return read.ec == std::errc{} && read.ptr == end ? S_OK : DISP_E_TYPEMISMATCH;
    }

    HRESULT WriteText(BSTR key, const std::string& text) {
        if (!IsKey(View(key))) return E_INVALIDARG;
        // A child is appended each time, even if the key exists. After two writes with one key,
        // Find returns the first of them.
        return node_.append_child(ToUtf8(View(key)).c_str()).text().set(text.c_str()) ? S_OK : E_OUTOFMEMORY;
    }

    // Declared before node_ because members are initialized in this order and the first
    // constructor builds node_ from the document. A pugi node is only a handle into its document,
    // so each view shares ownership to keep its node valid.
    std::shared_ptr<pugi::xml_document> document_;
    pugi::xml_node node_;
};

/// Its XML form is the saved object, as hexadecimal digits.
class XMLObjectWrapper final : public Implements<Unknown, IXMLObjectWrapper, IXMLSerialize> {
public:
    OXAR_CLASS(XMLObjectWrapper, CLSID_XMLObjectWrapper);
    using Implements::Implements;

    HRESULT GetWrapped(IUnknown** object) override { return wrapped_.CopyTo(object); }
    HRESULT SetWrapped(IUnknown* object) override { return Store(wrapped_, object); }

    HRESULT WriteXml(IXMLData* data) override {
        if (!data) return E_POINTER;
        return Guarded([&] {
            ComPtr<IMemoryStream> stream;
            const BYTE* bytes = nullptr;
            uint32_t size = 0;
            OXAR_RETURN_IF_FAILED(CreateMemoryStream({}, stream.Put()));
            OXAR_RETURN_IF_FAILED(SaveObject(wrapped_, stream, FALSE));
            OXAR_RETURN_IF_FAILED(stream->GetBytes(&bytes, &size));
            std::u16string digits;
            // Each byte gives two digits, the high one first: 47 is 2 times 16 plus 15, so it is
            // written as "2F".
            for (const BYTE byte : std::span(bytes, size))
                digits += {kDigits[byte / kDigits.size()], kDigits[byte % kDigits.size()]};
            // With the type name stored in the XML, ReadObject can choose the class without a hint
            // from its caller.
            OXAR_RETURN_IF_FAILED(data->SetTypeName(BString(kClassName)));
            OXAR_RETURN_IF_FAILED(data->SetNamespace(BString(kXmlNamespace)));
            return data->WriteString(BString(kBytesKey), BString(digits));
        });
    }

    HRESULT ReadXml(IXMLData* data) override {
        if (!data) return E_POINTER;
        return Guarded([&] {
            BString text;
            // Find gives -1 for a missing key, an index that ReadString refuses.
            OXAR_RETURN_IF_FAILED(data->ReadString(Get(data, &IXMLData::Find, BString(kBytesKey)), text.Put()));
            std::u16string_view digits = text.View();
            // Checked before the loop, which takes two digits at a time and relies on find
            // succeeding. Only capital letters count as digits, so "2f" is refused, as are an odd
            // length and blanks. An empty text passes and gives no bytes.
            if (digits.size() % 2 != 0 || digits.find_first_not_of(kDigits) != digits.npos) return DISP_E_TYPEMISMATCH;
            std::vector<BYTE> bytes;
            for (; !digits.empty(); digits.remove_prefix(2)) {
                // The reverse of WriteXml: "2F" gives 2 times 16 plus 15, which is 47.
                bytes.push_back(static_cast<BYTE>(kDigits.find(digits[0]) * kDigits.size() + kDigits.find(digits[1])));
            }
            ComPtr<IMemoryStream> stream;
            OXAR_RETURN_IF_FAILED(CreateMemoryStream(bytes, stream.Put()));
            // The object is rebuilt from the decoded bytes by the stream reader, so they must be
            // in the form that SaveObject produced in WriteXml.
            return StreamReader(stream).Read(wrapped_).Result();
        });
    }

private:
    static constexpr std::u16string_view kBytesKey = u"Bytes";
    static constexpr std::u16string_view kDigits = u"0123456789ABCDEF";

    ComPtr<IUnknown> wrapped_;
};

}  // namespace

ObjectMapEntries XmlClasses() {
    return {Entry<XMLData>(), Entry<XMLObjectWrapper>()};
}

}  // namespace oxar::suite
