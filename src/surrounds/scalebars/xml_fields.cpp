/*
 * Maps enumerations to their XML names and moves single fields between a scale bar and an
 * IXMLData. Writer and reader each hold one result_, which every step tests first, so callers can
 * chain fields and ask for Result once at the end. The reader first finds a key's index, then
 * reads the value at that index, and assigns to the caller's variable only when both have worked.
 * An absent key is no failure: the variable keeps its value and reading goes on.
 */
#include "surrounds/scalebars/xml_fields.h"

#include <algorithm>

#include "oxar/com/runtime.h"
#include "platform/kernos/xml.h"

namespace oxar::carto {

// A name's index is its enumeration value, for writing and reading alike: 3 is written as
// oxarFeet, and oxarFeet is read back as 3. Inserting or reordering names would change the meaning
// of stored data. The table is static because the returned span only points into it.
XmlNames XmlNamesOf(oxarUnits) {
    static constexpr std::u16string_view kNames[] = {
        u"oxarUnknownUnits", u"oxarInches",         u"oxarPoints",      u"oxarFeet",        u"oxarYards",
        u"oxarMiles",        u"oxarNauticalMiles",  u"oxarMillimeters", u"oxarCentimeters", u"oxarMeters",
        u"oxarKilometers",   u"oxarDecimalDegrees", u"oxarDecimeters"};
    return kNames;
}

XmlNames XmlNamesOf(oxarUnitLabelPosition) {
    static constexpr std::u16string_view kNames[] = {u"oxarScaleBarAbove",
                                                     u"oxarScaleBarBeforeLabels",
                                                     u"oxarScaleBarAfterLabels",
                                                     u"oxarScaleBarBeforeBar",
                                                     u"oxarScaleBarAfterBar",
                                                     u"oxarScaleBarBelow",
                                                     u"oxarScaleBarAboveLeft",
                                                     u"oxarScaleBarAboveRight",
                                                     u"oxarScaleBarAboveEnds",
                                                     u"oxarScaleBarBeforeAndAfterLabels",
                                                     u"oxarScaleBarBeforeAndAfterBar",
                                                     u"oxarScaleBarBelowLeft",
                                                     u"oxarScaleBarBelowRight",
                                                     u"oxarScaleBarBelowEnds"};
    return kNames;
}

XmlNames XmlNamesOf(oxarLabelFrequency) {
    static constexpr std::u16string_view kNames[] = {u"oxarScaleBarNone",
                                                     u"oxarScaleBarOne",
                                                     u"oxarScaleBarMajorDivisions",
                                                     u"oxarScaleBarDivisions",
                                                     u"oxarScaleBarDivisionsAndFirstMidpoint",
                                                     u"oxarScaleBarDivisionsAndFirstSubdivisions",
                                                     u"oxarScaleBarDivisionsAndSubdivisions"};
    return kNames;
}

XmlNames XmlNamesOf(oxarVerticalPosition) {
    static constexpr std::u16string_view kNames[] = {u"oxarAbove", u"oxarTop", u"oxarOn", u"oxarBottom", u"oxarBelow"};
    return kNames;
}

XmlNames XmlNamesOf(oxarResizeHint) {
    static constexpr std::u16string_view kNames[] = {u"oxarScaleBarFixed", u"oxarScaleBarAutoDivision",
                                                     u"oxarScaleBarAutoDivisions",
                                                     u"oxarScaleBarAutoDivisionAndDivisions"};
    return kNames;
}

// The type name goes first, and its result starts result_. If it fails, the namespace and all
// later fields are skipped.
XmlWriter::XmlWriter(IXMLData& data, std::u16string_view type_name)
    : data_(data), result_(data.SetTypeName(BString(type_name))) {
    if (Ok()) result_ = data_.SetNamespace(BString(kXmlNamespace));
}

void XmlWriter::Field(const WCHAR* key, double value) {
    if (Ok()) result_ = data_.WriteDouble(BString(key), value);
}

void XmlWriter::Field(const WCHAR* key, int16_t value) {
    if (Ok()) result_ = data_.WriteShort(BString(key), value);
}

void XmlWriter::Field(const WCHAR* key, std::u16string_view value) {
    if (Ok()) result_ = data_.WriteString(BString(key), BString(value));
}

void XmlWriter::Object(const WCHAR* key, IUnknown* object) {
    // A skipped object is not a failure, so result_ stays as it was and the fields after it are
    // still written.
    if (Ok() && Supports<IXMLSerialize>(object)) result_ = data_.WriteObject(BString(key), object);
}

void XmlWriter::AnyObject(const WCHAR* key, IUnknown* object) {
    // An object that can write itself is stored directly; only the others need the wrapper.
    if (Supports<IXMLSerialize>(object)) return Object(key, object);
    ComPtr<IXMLObjectWrapper> wrapper;
    if (Ok()) result_ = Create(CLSID_XMLObjectWrapper, wrapper);
    if (Ok()) result_ = wrapper->SetWrapped(object);
    // If creating or filling the wrapper failed, Object sees that in Ok and does nothing, so the
    // first failure is the one reported.
    Object(key, wrapper);
}

bool XmlReader::Find(const WCHAR* key, int32_t& index) {
    // Only S_OK counts as found. Any other answer means that the key is absent and is not kept in
    // result_.
    return Ok() && data_.Find(BString(key), &index) == S_OK;
}

bool XmlReader::Check(HRESULT result) {
    // Only failures are stored; a success code other than S_OK leaves result_ alone. Callers get
    // here only while Ok holds, so an earlier failure is not overwritten.
    if (FAILED(result)) result_ = result;
    return Ok();
}

bool XmlReader::Field(const WCHAR* key, double& value) {
    int32_t index = 0;
    double read = 0;
    // The read goes into a local first, so a read that fails halfway cannot disturb the caller's
    // value.
    if (!Find(key, index) || !Check(data_.ReadDouble(index, &read))) return false;
    value = read;
    return true;
}

bool XmlReader::Field(const WCHAR* key, int16_t& value) {
    int32_t index = 0;
    int16_t read = 0;
    if (!Find(key, index) || !Check(data_.ReadShort(index, &read))) return false;
    value = read;
    return true;
}

bool XmlReader::Field(const WCHAR* key, String& value) {
    BString read;
    if (!Text(key, read)) return false;
    value = read;
    return true;
}

// Overload resolution prefers this function to the template for oxarUnits. A null name skips the
// lookup and leaves position at oxarUnknownUnits, while a name that is not in the table is a
// failure.
bool XmlReader::Field(const WCHAR* key, oxarUnits& value) {
    BString name;
    int32_t position = oxarUnknownUnits;
    if (!Text(key, name) || (name.Get() && !Lookup(name, XmlNamesOf(value), position))) return false;
    value = static_cast<oxarUnits>(position);
    return true;
}

bool XmlReader::Text(const WCHAR* key, BString& text) {
    int32_t index = 0;
    return Find(key, index) && Check(data_.ReadString(index, text.Put()));
}

bool XmlReader::Lookup(const BString& name, XmlNames names, int32_t& position) {
    const auto found = std::find(names.begin(), names.end(), name.View());
    // For a name that is not found, position becomes the size of the table, which is no valid
    // value. Callers must use it only when Lookup returns true.
    position = static_cast<int32_t>(found - names.begin());
    return Check(found != names.end() ? S_OK : E_UNKNOWN_XML_NAME);
}

bool XmlReader::Read(const WCHAR* key, const WCHAR* type_name, ComPtr<IUnknown>& object) {
    int32_t index = 0;
    // The expected namespace and type name go along with the index, and object is filled only if
    // the key was found.
    return Find(key, index) && Check(data_.ReadObject(index, BString(kXmlNamespace), BString(type_name), object.Put()));
}

}  // namespace oxar::carto
