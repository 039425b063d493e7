/// Field information, the display field and display expressions.
#include "oxar/com/errors.h"
#include "oxar/suite/number_formats.h"
#include "tables/table_fixture.h"

namespace oxar::test {
namespace {

// Checks the information a table keeps about its fields, the order of those fields, and the text
// it makes for a row from a display field or an expression. Joins and schema changes qualify, add
// or remove fields, and the tests follow whether aliases, formats and expressions keep up. Express
// only stores an expression: a faulty one is accepted there and fails when FindDisplayString
// evaluates it for a row.
class TableFields : public TableTest {
protected:
    // Puts a space after each name, the last one included, so expected strings end in a space.
    std::string Order() const {
        const auto infos = Ask(&IOrderedLayerFields::GetFieldInfoSet);
        std::string names;
        for (int32_t i = 0; i < Get(infos, &IFieldInfoSet::GetCount); ++i)
            names += ToUtf8(Get(infos, &IFieldInfoSet::GetName, i).View()) + ' ';
        return names;
    }
    ComPtr<INumericFormat> FormatOf(const std::string& field) const {
        return Get(InfoOf(field), &IFieldInfo::GetNumberFormat).As<INumericFormat>();
    }
    // Asks by position, which FindField looks up anew, so it holds after fields were added,
    // removed or qualified.
    bool IsDefault(const std::string& field) const {
        return Ask(&ILayerFieldsAdmin::IsDefaultFieldInfo, Ask(&ITableFields::FindField, Text(field)));
    }
    BString Expression() const {
        return Get(Ask(&IDisplayString::GetDisplayExpression), &IDisplayExpression::GetExpression);
    }
    void Express(const std::string& text, bool simple = true) {
        const auto expression = Create<IDisplayExpression>(CLSID_DisplayExpression);
        expression->SetExpression(Text(text));
        expression->SetSimple(ToVariantBool(simple));
        EXPECT_OK(Face<IDisplayString>()->SetDisplayExpression(expression));
    }
};

TEST_F(TableFields, NumbersGetADefaultFormat) {
    EXPECT_EQ(Get(FormatOf("area"), &INumericFormat::GetDigits), 6);
    ASSERT_TRUE(FormatOf("owner"));
    EXPECT_EQ(Get(FormatOf("owner"), &INumericFormat::GetDigits), 0);
    EXPECT_FALSE(FormatOf("name"));

    EXPECT_TRUE(IsDefault("area") && IsDefault("name"));
    // The format and the information handed out are live objects: changing them changes the
    // table's own, which then no longer count as default.
    FormatOf("area")->SetDigits(2);
    InfoOf("name")->SetAlias(Text("Plot"));
    EXPECT_FALSE(IsDefault("area") || IsDefault("name"));
}

TEST_F(TableFields, InformationOutlivesJoinsAndSchemaChanges) {
    InfoOf("name")->SetAlias(Text("Plot"));
    ASSERT_OK(JoinOwners());
    // The alias was given to "name" and is found under "parcels.name", so the information is
    // carried over to the qualified field.
    EXPECT_EQ(AliasOf("parcels.name"), u"Plot");
    EXPECT_TRUE(IsDefault("owners.name") && IsDefault("parcels.area"));
    InfoOf("owners.name")->SetAlias(Text("Owner"));

    // The change is made on the base table itself while the join is in place, and the joined table
    // has to pick it up without resetting owners.name.
    ASSERT_OK(parcels_->AddField(MakeField(u"note", FieldType::String)));
    EXPECT_TRUE(IsDefault("parcels.note"));
    EXPECT_EQ(AliasOf("owners.name"), u"Owner");
    ASSERT_OK(parcels_->DeleteField(MakeField(u"sold", FieldType::Date)));
    EXPECT_EQ(Ask(&ITableFields::FindField, Text("parcels.sold")), -1);

    ASSERT_OK(Join(nullptr));
    // The new field comes last, and sold is gone. The alias has made the way back to the plain
    // name.
    EXPECT_EQ(Order(), "fid name owner area note ");
    EXPECT_EQ(AliasOf("name"), u"Plot");
    EXPECT_TRUE(IsDefault("area"));

    // A schema notice that names no field leaves the information as it is.
    EXPECT_OK(Face<IObjectClassSchemaEvents>()->OnSchemaChanged());
    EXPECT_EQ(Order(), "fid name owner area note ");
    EXPECT_EQ(AliasOf("name"), u"Plot");
}

TEST_F(TableFields, OnlyASetOfTheSameNamesReorders) {
    const auto reorder = [&](const Texts& names) {
        const auto infos = Create<IFieldInfoSet>(CLSID_FieldInfoSet);
        for (const std::string& name : names) infos->Add(Text(name), Create<IFieldInfo>(CLSID_FieldInfo));
        return Face<IOrderedLayerFields>()->SetFieldInfoSet(infos);
    };
    // Two names are too few for five fields. The next set has the right count but puts "other" in
    // place of fid, which gives a different error, and neither changes the order.
    EXPECT_RESULT(E_FAIL, reorder({"sold", "area"}));
    EXPECT_RESULT(E_INVALIDARG, reorder({"sold", "area", "owner", "name", "other"}));
    EXPECT_EQ(Order(), "fid name owner area sold ");
    EXPECT_OK(reorder({"sold", "area", "owner", "name", "fid"}));
    EXPECT_EQ(Order(), "sold area owner name fid ");
}

TEST_F(TableFields, WithoutFieldInformationTheTableIsUnbound) {
    // Creating field information now yields nothing, so the notice below cannot rebuild it. The
    // table is then unbound, not left with fields that lack information.
    const ReplacedClass missing(CLSID_FieldInfo, [] { return nullptr; });
    EXPECT_RESULT(E_FAIL, Face<IObjectClassSchemaEvents>()->OnFieldAdded(nullptr));
    EXPECT_FALSE(Ask(&IStandaloneTable::IsValid));
    EXPECT_FALSE(Ask(&IStandaloneTable::GetTable));

    // Replaced before the new table is created, so that table has no set from the start: asking
    // for it gives S_FALSE and binding fails.
    const ReplacedClass no_set(CLSID_FieldInfoSet);
    table_ = Create<IStandaloneTable>(CLSID_StandaloneTable);
    ComPtr<IFieldInfoSet> infos;
    EXPECT_RESULT(S_FALSE, Face<IOrderedLayerFields>()->GetFieldInfoSet(infos.Put()));
    EXPECT_FALSE(infos);
    EXPECT_TRUE(FAILED(table_->SetTable(parcels_)));
}

TEST_F(TableFields, TheDisplayFieldAndItsDefaultExpressionFollowAJoin) {
    EXPECT_EQ(Expression(), u"[name]");
    ASSERT_OK(JoinOwners());
    EXPECT_EQ(Ask(&IStandaloneTable::GetDisplayField), u"parcels.name");
    EXPECT_EQ(Expression(), u"[parcels.name]");
    EXPECT_EQ(DisplayString(3), u"b");

    // The text equals the default expression of that moment, but it was set by a client, so it
    // does not follow when the join is dropped. The qualified name still finds the field of the
    // plain table.
    Express("[parcels.name]");
    ASSERT_OK(Join(nullptr));
    EXPECT_EQ(Ask(&IStandaloneTable::GetDisplayField), u"name");
    EXPECT_EQ(Expression(), u"[parcels.name]") << "a client's expression stays";
    EXPECT_EQ(DisplayString(3), u"b");

    EXPECT_RESULT(E_FAIL, table_->SetDisplayField(Text("nothing")));
    // Setting the display field takes over from the client's expression. With an expression of two
    // fields in force, the last call is refused even though name exists.
    EXPECT_OK(table_->SetDisplayField(Text("area")));
    EXPECT_EQ(DisplayString(1), u"10.5");
    Express("[name] & [area]");
    EXPECT_RESULT(E_FAIL, table_->SetDisplayField(Text("name")));
    EXPECT_EQ(Ask(&IStandaloneTable::GetDisplayField), u"area");
}

TEST_F(TableFields, ExpressionsMakeTheDisplayString) {
    ASSERT_OK(JoinOwners());
    // All are evaluated for row 4, with name c and area 40, so 40 / 3 rounds to 13.33. In the
    // third, & binds weaker than arithmetic: 1 - 6 - 0.5 - 1 is -6.5, and joining it with 2 * 2
    // gives "-6.54". Row 4 has no owner, so its null fields, null + 1 and 1 / 0 add no text. The
    // last one loses its tags but keeps the lone "<".
    const std::pair<const char*, const WCHAR*> cases[] = {
        {"", u""},
        {R"x(Upper([name]) & " ""x"" " & Trim("  y "))x", u"C \"x\" y"},
        {"1 + 2 * -3 - 4 / 8 - 1 & (1 + 1) * 2", u"-6.54"},
        {"Round([area] / 3, 2)", u"13.33"},
        {R"("(" & [owners.name] & [owners.town] + 1 & 1 / 0 & "|")", u"(|"},
        {R"("<b>" & [name] & "</b> < 5")", u"c < 5"},
    };
    for (const auto& [expression, expected] : cases) {
        Express(expression);
        EXPECT_EQ(DisplayString(4), expected) << expression;
    }
    // Several statements, with FindLabel as the result. Half and half are the same name, so the
    // text is c followed by 40 / 2.
    Express("Half = [area] / 2;\n FindLabel = [name] & half; Unused = 1", false);
    EXPECT_EQ(DisplayString(4), u"c20");

    const auto parser = Get(Ask(&IDisplayString::GetDisplayExpression), &IDisplayExpression::GetParser);
    const auto compiled = Get(parser, &IExpressionParser::CompileSimple, 0, Text("[name]"));
    // Compiling the same text again returns the same object.
    EXPECT_EQ(Get(parser, &IExpressionParser::CompileSimple, 0, Text("[name]")), compiled);
}

TEST_F(TableFields, FaultyExpressionsFailWithAReason) {
    std::string doubling = "a = \"xx\";";
    // The text of two characters doubles 64 times, which would make 2 to the power of 65
    // characters, from a short program without any loop.
    for (int i = 0; i < 64; ++i) doubling += "a = a & a;";
    // Faults in the expression itself give E_FAIL. Those that show only against the table's fields
    // or the values of a row give E_INVALIDARG.
    const struct {
        std::string text;
        bool simple;
        HRESULT result;
        const WCHAR* reason;
    } cases[] = {
        {"[name", true, E_FAIL, u"']' is missing"},
        {"[name] [area]", true, E_FAIL, u"character 8"},
        {"Shell(\"ls\")", true, E_FAIL, u"no function Shell"},
        {std::string(100'000, '('), true, E_FAIL, u"too deeply"},
        {"FindLabel = FindLabel", false, E_FAIL, u"FindLabel is not defined"},
        {"[nothing]", true, E_INVALIDARG, u"no field 'nothing'"},
        {"[name] * 2", true, E_INVALIDARG, u"the text 'a'"},
        {doubling + "FindLabel = a", false, E_INVALIDARG, u"too long"},
    };
    const auto row = Ask(&ITable::GetRow, 1);
    for (const auto& test : cases) {
        Express(test.text, test.simple);
        BString text;
        EXPECT_RESULT(test.result, Face<IDisplayString>()->FindDisplayString(row, text.Put()));
        EXPECT_NE(ErrorText().find(test.reason), std::u16string::npos) << ToUtf8(test.reason);
        EXPECT_TRUE(text.IsEmpty());
    }
}

}  // namespace
}  // namespace oxar::test
