/*
 * Saves object graphs to byte streams, loads them back and checks that damaged bytes end in an
 * error or a null. Node is the object being stored: its Save and Load must handle the same fields
 * in the same order, since the bytes carry no field marks. The fixture registers a factory for
 * Node's class before each test, because loading creates objects by class identifier, and
 * afterwards expects no node alive. Saved and Loaded make the usual round trip; other tests drive
 * StreamWriter and StreamReader directly to pin down exact bytes and error codes.
 */
#include "platform/kernos/streams.h"

#include <random>

#include "oxar/com/ole.h"
#include "platform/kernos/values.h"
#include "platform/os/byte_stream.h"
#include "platform/os/gdi.h"
#include "support/testing.h"

namespace oxar {
namespace {

constexpr CLSID kNodeClass = ParseGuid("D5A2C0E1-63B7-4F0A-9B55-1E7C3A8F4D10");
constexpr CLSID kAbsentClass = ParseGuid("D5A2C0E2-63B7-4F0A-9B55-1E7C3A8F4D10");

/// A named object with children, some of which may be lost, and an uncounted pointer back to its owner.
class Node final : public CountedObject<IPersistStream, IDocumentVersionSupport> {
public:
    explicit Node(String node_name = {}, std::vector<ComPtr<IUnknown>> held = {})
        : name(std::move(node_name)), children(std::move(held)) {
        ++alive;
    }
    ~Node() override { --alive; }

    // The reference that As takes is dropped on return, so something else must hold the node while
    // the pointer is used.
    static Node* From(IUnknown* object) { return static_cast<Node*>(As<IPersistStream>(object).Get()); }
    Node* Child(size_t index) const { return From(children.at(index)); }

    HRESULT GetClassID(CLSID* id) override { return CopyOut(class_id, id); }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }

    HRESULT Save(IStream* stream, BOOL clear_dirty) override {
        StreamWriter out(stream, clear_dirty);
        // This must come before the owner and children are written, as they may point back here.
        // Under another name such a reference makes saving fail.
        if (name == u"owner") out.AllowReferencesTo(this);
        out.WriteVersion({1});
        return out.Write(name, owner, children).Result();
    }

    HRESULT Load(IStream* stream) override {
        StreamReader in(stream);
        if (loads_as_owner) in.AllowReferencesTo(this);
        in.ReadVersion(1);
        // The name decides whether references to this node are allowed, so it is read before the
        // owner and children that may hold one.
        if (in.Read(name).Ok() && name == u"owner") in.AllowReferencesTo(this);
        owner = in.Get<ComPtr<IPersistStream>>();
        // The slot is added before its object is read, so an unreadable child stays null and later
        // ones keep their positions. Growing one by one keeps a corrupt count from reserving
        // memory up front.
        for (int32_t left = in.ReadCount(); left > 0 && in.Ok(); --left) in.ReadOrSkip(children.emplace_back());
        return in.Result();
    }

    HRESULT IsSupportedAtVersion(int32_t version, VARIANT_BOOL* supported) override {
        return CopyOut(version >= first_document, supported);
    }
    HRESULT GetSubstituteForVersion(int32_t version, IUnknown** substitute) override {
        // Version 0 gets no substitute, so saving an unsupported node there has to fail.
        return CopyOut(version > 0 ? Make<Node>(u"old " + name)->AsUnknown() : nullptr, substitute);
    }

    static inline int alive = 0;
    String name;
    std::vector<ComPtr<IUnknown>> children;
    // Counting this pointer would tie owner and part into a cycle that frees neither.
    IPersistStream* owner = nullptr;
    CLSID class_id = kNodeClass;
    int32_t first_document = 0;
    bool loads_as_owner = false;
};

ComPtr<IUnknown> Tree(String name, std::vector<ComPtr<IUnknown>> children = {}) {
    return Make<Node>(std::move(name), std::move(children))->AsUnknown();
}

/// What a client might supply: a stream and nothing more.
class PlainStream final : public CountedObject<ByteStream<IStream>> {
public:
    explicit PlainStream(std::vector<BYTE> bytes = {}) { SetBytes(std::move(bytes)); }
    using ByteStream::Bytes;
};

class Streams : public testing::Test {
protected:
    struct Factory final : CountedObject<IClassFactory> {
        HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override {
            return Make<Node>()->QueryInterface(iid, object);
        }
        HRESULT LockServer(BOOL) override { return S_OK; }
    };

    void SetUp() override {
        ASSERT_OK(
            CoRegisterClassObject(kNodeClass, Make<Factory>(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_));
    }
    void TearDown() override {
        CoRevokeClassObject(cookie_);
        // The test body's locals are gone by now, so a living node means a leaked reference or a
        // cycle.
        EXPECT_EQ(Node::alive, 0);
    }

    static std::vector<BYTE> Saved(IUnknown* object) {
        const auto stream = Make<PlainStream>();
        EXPECT_OK(SaveObject(object, stream, FALSE));
        return stream->Bytes();
    }

    /// Null when the bytes cannot be read.
    static ComPtr<IUnknown> Loaded(std::vector<BYTE> bytes) {
        ComPtr<IUnknown> object;
        LoadObject(object.PutVoid(), IUnknown::kIid, Make<PlainStream>(std::move(bytes)));
        return object;
    }

    /// Holds a shared node, a null, a font and a picture.
    static ComPtr<IUnknown> Sample() {
        const uint32_t pixels[] = {0xFFFF0000, 0x80000080};
        const PICTDESC description{.hbitmap = CreateBitmap(1, 2, 1, 32, pixels)};
        ComPtr<IUnknown> picture;
        OleCreatePictureIndirect(&description, IUnknown::kIid, TRUE, picture.PutVoid());
        const auto font = Create<IFont>(CLSID_StdFont);
        font->SetUnderline(TRUE);
        const auto shared = Tree(u"shared");
        // The shared node is reached through a and again directly, so its second occurrence must
        // be stored as a reference.
        return Tree(u"root", {Tree(u"a", {shared}), nullptr, shared, font, picture});
    }

private:
    DWORD cookie_ = 0;
};

TEST_F(Streams, ValuesHaveFixedWidthsAndComeBack) {
    const auto small = Make<PlainStream>();
    ASSERT_OK(StreamWriter(small).Write(int16_t{-2}, true, u"é", std::vector<int16_t>{7}).Result());
    // Low bytes come first: -2 takes two bytes, true one, the text a four-byte length of 1 and
    // then E9 00, the vector a four-byte count of 1 and then 07 00. That makes 15 bytes without
    // padding.
    EXPECT_EQ(small->Bytes(), (std::vector<BYTE>{0xFE, 0xFF, 1, 1, 0, 0, 0, 0xE9, 0, 1, 0, 0, 0, 7, 0}));

    const auto stream = Make<PlainStream>();
    const WKSEnvelope box{1, 2, 3, 4};
    const std::vector<double> many(10'000, 0.5);
    const std::vector<Variant> variants{Variant(), Variant(3), Variant(2.5), Variant(u"text")};
    ASSERT_OK(StreamWriter(stream).Write(box, many, variants, BString(u"last")).Result());
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    StreamReader in(stream);
    EXPECT_EQ(in.Get<WKSEnvelope>(), box);
    EXPECT_EQ(in.Get<std::vector<double>>(), many);
    EXPECT_TRUE(in.Get<std::vector<Variant>>() == variants);
    EXPECT_EQ(in.Get<BString>(), u"last");
    EXPECT_OK(in.Result());
}

TEST_F(Streams, AMemoryStreamLendsAPlainOneOverTheSameBytesAndPosition) {
    ComPtr<IMemoryStream> memory;
    ASSERT_OK(CreateMemoryStream({}, memory.Put()));
    ASSERT_OK(String(u"ab").Write(memory));
    const auto plain = Get(memory, &IMemoryStream::GetStream);
    uint64_t position = 0;
    plain->Seek(0, STREAM_SEEK_CUR, &position);
    // Four bytes of length and two letters of two bytes each have moved the position shared by
    // both streams to 8.
    EXPECT_EQ(position, 8U);
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    ASSERT_OK(memory->GetBytes(&bytes, &size));
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), (std::vector<BYTE>{2, 0, 0, 0, 'a', 0, 'b', 0}));

    plain->Seek(0, STREAM_SEEK_SET, nullptr);
    String read;
    ASSERT_OK(read.Read(memory));
    EXPECT_EQ(read, u"ab");
    EXPECT_RESULT(STG_E_READFAULT, read.Read(plain));
}

TEST_F(Streams, TheFirstFailureSticksAndLeavesValuesAlone) {
    // The first four bytes give a count of 0x7FFFFFFF, far more than the four bytes behind them
    // can fill. The read must fail without resizing boxes, and next must stay 9.
    const auto stream = Make<PlainStream>(std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4});
    std::vector<WKSEnvelope> boxes(1);
    BYTE next = 9;
    EXPECT_RESULT(STG_E_READFAULT, StreamReader(stream).Read(boxes, next).Result());
    EXPECT_EQ(boxes.size(), 1U);
    EXPECT_EQ(next, 9);

    // With 2 as the highest known version, 0 and 3 lie just outside the accepted range. The byte
    // after the version could be read, but the recorded failure blocks it.
    for (const BYTE version : {0, 3}) {
        const auto versioned = Make<PlainStream>(std::vector<BYTE>{version, 0, 1});
        StreamReader in(versioned);
        EXPECT_EQ(in.ReadVersion(2), 0);
        EXPECT_RESULT(E_FAIL, in.Read(next).Result());
    }
}

TEST_F(Streams, ObjectsKeepTheirIdentityAndSaveTheSameBytesAgain) {
    const std::vector<BYTE> bytes = Saved(Sample());
    const auto stream = Make<PlainStream>(bytes);
    StreamReader header(stream);
    EXPECT_EQ(header.Get<GUID>(), kNodeClass);
    // The header takes 20 bytes, 16 for the class and 4 for the size, and the size counts only
    // what follows it.
    EXPECT_EQ(header.Get<uint32_t>(), bytes.size() - 20);

    const auto loaded = Loaded(bytes);
    const Node* root = Node::From(loaded);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Child(0)->Child(0), root->Child(2));
    EXPECT_EQ(root->Child(1), nullptr);
    EXPECT_TRUE(Get(root->children[3].As<IFont>(), &IFont::GetUnderline));
    EXPECT_EQ(Get(root->children[4].As<IPicture>(), &IPicture::GetHeight), 53);
    EXPECT_EQ(Saved(loaded), bytes);
}

TEST_F(Streams, TemporariesAreNotTakenForOneAnother) {
    const auto stream = Make<PlainStream>();
    {
        StreamWriter out(stream);
        // Each node loses its last outside reference when its statement ends, so the second may
        // get the first one's address. A writer that knew objects by address without keeping them
        // alive would store two as a repeat of one.
        for (const WCHAR* name : {u"one", u"two"}) out.Write(Tree(name));
    }
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    StreamReader in(stream);
    for (const WCHAR* name : {u"one", u"two"}) EXPECT_EQ(Node::From(in.Get<ComPtr<IUnknown>>())->name, name);
}

TEST_F(Streams, WhatWasSharedWithAnUnreadableObjectIsStillFound) {
    const auto shared = Tree(u"shared", {Tree(u"inner")});
    const auto unreadable = Tree(u"unreadable", {shared});
    // No factory can make this class on loading. The shared node is first written inside the
    // unreadable record, so passing over those bytes outright would leave the later references
    // with nothing to find.
    Node::From(unreadable)->class_id = kAbsentClass;
    const auto loaded = Loaded(Saved(Tree(u"root", {unreadable, shared, unreadable, shared, Tree(u"last")})));

    const Node* root = Node::From(loaded);
    ASSERT_TRUE(root && root->Child(1));
    EXPECT_FALSE(root->Child(0) || root->Child(2));
    EXPECT_EQ(root->Child(1)->Child(0)->name, u"inner");
    EXPECT_EQ(root->Child(1), root->Child(3));
    EXPECT_EQ(root->Child(4)->name, u"last");
}

TEST_F(Streams, PartsFindTheirOwnerHoweverItIsSavedAndLoaded) {
    const auto owner = Make<Node>(u"owner", std::vector{Tree(u"part")});
    owner->Child(0)->owner = owner;
    const auto expect_bound = [](Node* loaded) { EXPECT_EQ(loaded->Child(0)->owner, loaded); };

    const std::vector<BYTE> bytes = Saved(owner->AsUnknown());
    expect_bound(Node::From(Loaded(bytes)));

    const auto assigned = Make<Node>();
    ASSERT_OK(LoadObjectInto(assigned, Make<PlainStream>(bytes)));
    expect_bound(assigned);

    // A client calls the object itself, somewhere in a stream of its own.
    const auto direct = Make<PlainStream>();
    ASSERT_OK(StreamWriter(direct).Write(3.0).Result());
    // Called directly, Save writes no class and size header, so the node's own calls to
    // AllowReferencesTo are what make it known to its part.
    ASSERT_OK(owner->Save(direct, FALSE));
    direct->Seek(sizeof 3.0, STREAM_SEEK_SET, nullptr);
    const auto filled = Make<Node>();
    filled->loads_as_owner = true;
    ASSERT_OK(filled->Load(direct));
    expect_bound(filled);

    EXPECT_RESULT(E_FAIL, LoadObjectInto(Create<IPersistStream>(CLSID_StdFont), Make<PlainStream>(bytes)));
}

TEST_F(Streams, NoObjectBecomesItsOwnMember) {
    const auto loop = Make<Node>(u"owner");
    loop->children = {loop->AsUnknown()};
    std::vector<BYTE> bytes = Saved(loop->AsUnknown());
    loop->name = u"group";
    EXPECT_RESULT(E_FAIL, SaveObject(loop->AsUnknown(), Make<PlainStream>(), FALSE));
    // The node holds a reference to itself, and without this it would outlive the test.
    loop->children.clear();

    constexpr size_t kFirstLetter = 26;
    // The name starts after 16 bytes of class, 4 of size, 2 of version and 4 of text length. It
    // becomes Owner, which Load does not match, so the stored reference to the node itself reads
    // as null.
    bytes[kFirstLetter] = 'O';
    EXPECT_EQ(Node::From(Loaded(bytes))->Child(0), nullptr);
}

TEST_F(Streams, NestingIsBoundedBothWays) {
    auto chain = Tree(u"");
    // Adds kMaxDepth - 1 nodes around the first, so the chain sits exactly at the limit and one
    // more level fails.
    for (int depth = 1; depth < ObjectTable::kMaxDepth; ++depth) chain = Tree(u"", {chain});
    EXPECT_EQ(Saved(Loaded(Saved(chain))), Saved(chain));
    EXPECT_RESULT(E_FAIL, SaveObject(Tree(u"", {chain}), Make<PlainStream>(), FALSE));

    // Records that each begin with the next one, as their owner.
    constexpr uint32_t kLevels = 100'000;
    constexpr uint32_t kLevelSize = 26;
    const auto hostile = Make<PlainStream>();
    StreamWriter out(hostile);
    // Class, size, version and empty name make 16 + 4 + 2 + 4 = 26 bytes, and the next record
    // falls where the owner is read. Each size spans the records left without its own 20-byte
    // header, down to 6 for the last. Unbounded recursion would go 100,000 levels deep.
    for (uint32_t left = kLevels; left > 0; --left) out.Write(kNodeClass, left * kLevelSize - 20, int16_t{1}, u"");
    EXPECT_FALSE(Loaded(hostile->Bytes()));
}

TEST_F(Streams, OlderDocumentsGetSubstitutesAndTheirOwnVersions) {
    const auto modern = Make<Node>(u"basemap");
    modern->first_document = 4;
    const std::pair<int32_t, String> cases[] = {{4, u"basemap"}, {3, u"old basemap"}};
    for (const auto& [version, name] : cases) {
        ComPtr<IObjectStream> document;
        const auto bytes = Make<PlainStream>();
        ASSERT_OK(CreateDocumentStream(bytes, version, u"/maps", document.Put()));
        ASSERT_OK(document->SaveObject(Tree(u"root", {modern->AsUnknown(), modern->AsUnknown()})));
        const auto loaded = Loaded(bytes->Bytes());
        EXPECT_EQ(Node::From(loaded)->Child(0)->name, name);
        // Both occurrences must come back as one object, whether the original or its substitute
        // was stored.
        EXPECT_EQ(Node::From(loaded)->Child(0), Node::From(loaded)->Child(1));
        EXPECT_EQ(KxStreamGetDocumentFolder(document), u"/maps");
        // Documents 3 and 4 both take the last entry; document 0 below takes the first, where -1
        // makes the writer fail.
        EXPECT_EQ(StreamWriter(document).WriteVersion({10, 11, 12, 13}), 13);
    }

    ComPtr<IObjectStream> oldest;
    const auto nothing = Make<PlainStream>();
    ASSERT_OK(CreateDocumentStream(nothing, 0, u"", oldest.Put()));
    EXPECT_RESULT(E_FAIL, oldest->SaveObject(modern->AsUnknown()));
    StreamWriter refusing(oldest);
    refusing.WriteVersion({-1, 1});
    EXPECT_RESULT(E_FAIL, refusing.Result());
    EXPECT_TRUE(nothing->Bytes().empty());
}

TEST_F(Streams, CutStreamsFailAndCorruptOnesDoNoHarm) {
    const std::vector<BYTE> whole = Saved(Sample());
    for (auto end = whole.begin(); end != whole.end(); ++end) {
        ComPtr<IUnknown> object;
        EXPECT_RESULT(STG_E_READFAULT, ExtraSafeReadObject(object.PutVoid(), IUnknown::kIid,
                                                           Make<PlainStream>(std::vector(whole.begin(), end))));
    }

    // The seed is fixed and the standard defines this generator's sequence, so a failing round can
    // be repeated.
    std::mt19937 random(1);
    for (int round = 0; round < 3000; ++round) {
        std::vector<BYTE> bytes = whole;
        // Makes one to three hits, one in round 0 and three in round 2, which may land on the same
        // byte.
        for (int hit = 0; hit <= round % 3; ++hit) bytes[random() % bytes.size()] = static_cast<BYTE>(random());
        // What does load is sound enough to be saved.
        if (const auto survivor = Loaded(bytes)) Saved(survivor);
    }
}

}  // namespace
}  // namespace oxar
