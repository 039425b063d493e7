/*
 * Tests connection points, their container, their enumerators and the helper that forwards events.
 * The fixture's container offers two points; Advise connects a sink to the bell point, Fire rings
 * the sinks, and a shared log records the order of calls and destructions. Cookies start at 100
 * and rise by one, so the tests name connections by number. Much of it concerns what happens when
 * sinks leave, join or die in the middle of a call.
 */
#include <functional>

#include "framework/connection_helper.h"
#include "framework/connection_points.h"
#include "support/testing.h"

namespace oxar {
namespace {

struct IBellEvents : IUnknown {
    OXAR_INTERFACE_ID("0B6F0F0E-6F55-4C4B-8D65-3C0E2E6B7A01");
    virtual HRESULT Ring(int32_t times) = 0;
};

constexpr IID kOtherEvents = ParseGuid("0B6F0F0E-6F55-4C4B-8D65-3C0E2E6B7A02");

struct Sink final : CountedObject<IBellEvents> {
    // `on_ring` runs at each ring and may throw or change the connections; `on_end` runs in the
    // destructor, which makes the moment of the last release visible.
    explicit Sink(
        std::function<void()> on_ring, std::function<void()> on_end = [] {})
        : on_ring(std::move(on_ring)), on_end(std::move(on_end)) {}
    ~Sink() override { on_end(); }
    HRESULT Ring(int32_t times) override {
        on_ring();
        // Returns the argument as the result, so a caller can see that both passed through:
        // Ring(7) answers 7.
        return times;
    }
    std::function<void()> on_ring, on_end;
};

struct BellHelper final : ConnectionHelper<IBellEvents> {
    // Passes the ring on to the target; without a target it answers S_OK.
    HRESULT Ring(int32_t times) override { return ForwardEvent(&IBellEvents::Ring, times); }
};

struct Events : testing::Test {
    Events() {
        // The order matters to the walk over points, where skipping one must leave the bell point.
        source->AddConnectionPoint(kOtherEvents);
        source->AddConnectionPoint(IBellEvents::kIid);
        source->FindConnectionPoint(IBellEvents::kIid, point.Put());
    }

    // Returns the cookie. The caller keeps no reference to the sink, so Unadvise normally destroys
    // it.
    DWORD Advise(
        std::function<void()> on_ring, std::function<void()> on_end = [] {}) {
        return Get(point, &IConnectionPoint::Advise, Make<Sink>(std::move(on_ring), std::move(on_end)));
    }
    void Fire() const { FireEvent(source, &IBellEvents::Ring, 1); }

    std::string log;
    ComPtr<ConnectionPointContainer> source = Make<ConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
};

/// The cookie of the next connection that `connections` delivers; 0 at the end.
DWORD NextCookie(IEnumConnections* connections) {
    CONNECTDATA connection{};
    if (connections->Next(1, &connection, nullptr) != S_OK) return 0;
    // Next hands over a counted reference; adopting it into a temporary releases it at once.
    ComPtr<IUnknown>::Adopt(connection.pUnk);
    return connection.dwCookie;
}

TEST_F(Events, CookiesAreNeverReusedAndMisuseHasItsCode) {
    ComPtr<IEnumConnections> connections;
    EXPECT_RESULT(OLE_E_NOCONNECTION, point->EnumConnections(connections.Put()));
    EXPECT_EQ(Advise([] {}), 100U);
    EXPECT_EQ(Advise([] {}), 101U);
    EXPECT_OK(point->Unadvise(100));
    // 100 is free again but is not given out, so a stale cookie cannot end somebody else's
    // connection.
    EXPECT_EQ(Advise([] {}), 102U);

    DWORD cookie = 1;
    // The container is a valid object without IBellEvents, which gives a different code from null.
    // The failure also sets the cookie to 0.
    EXPECT_RESULT(CONNECT_E_CANNOTCONNECT, point->Advise(source, &cookie));
    EXPECT_EQ(cookie, 0U);
    EXPECT_RESULT(E_POINTER, point->Advise(nullptr, &cookie));
    EXPECT_RESULT(E_INVALIDARG, point->Unadvise(0));
    EXPECT_RESULT(CONNECT_E_NOCONNECTION, point->Unadvise(100));
    EXPECT_EQ(Get(point, &IConnectionPoint::GetConnectionInterface), IBellEvents::kIid);
    EXPECT_RESULT(E_NOINTERFACE, source->FindConnectionPoint(IUnknown::kIid, point.Put()));
    EXPECT_FALSE(point);
}

TEST_F(Events, SinksMayLeaveJoinAndThrowDuringAFiring) {
    // Runs as cookie 100: it disconnects itself and the third sink, then connects a new one as
    // 103, all while the point is firing.
    const auto first = [&] {
        log += "first ";
        point->Unadvise(100);
        point->Unadvise(102);
        Advise([&] { log += "late "; });
    };
    Advise(first, [&] { log += "released "; });
    Advise([] { throw 1; });
    Advise([&] { log += "dismissed "; });
    Fire();
    Fire();
    // In the first firing 102 is no longer called, the exception from 101 stops nobody, and the
    // newcomer is already heard. "released" follows "late" because the running sink is kept until
    // the firing ends. The second firing reaches 101 and 103.
    EXPECT_EQ(log, "first late released late ");
}

TEST_F(Events, ASinksDestructorMayCallBack) {
    Advise([] {},
           [&] {
               // The connection is already gone when the sink dies, so it cannot be ended twice,
               // while firing and disconnecting others work from inside the destructor.
               EXPECT_RESULT(CONNECT_E_NOCONNECTION, point->Unadvise(100));
               Fire();
               EXPECT_OK(point->Unadvise(101));
           });
    Advise([&] { log += "heard "; });
    EXPECT_OK(point->Unadvise(100));
    Fire();
    EXPECT_EQ(log, "heard ");
}

TEST_F(Events, ASinkThatEndsWithItsSourceMayStillCallBack) {
    // Plain pointers, because counted ones would keep the source and the point alive and the sinks
    // would never end here.
    IConnectionPointContainer* const dying_source = source;
    IConnectionPoint* const dying_point = point;
    Advise([] {},
           [&] {
               EXPECT_RESULT(CONNECT_E_NOCONNECTION, dying_point->Unadvise(100));
               EXPECT_FALSE(Get(dying_source, &IConnectionPointContainer::FindConnectionPoint, IBellEvents::kIid));
               log += "first ";
           });
    Advise([] {}, [&] { log += "second "; });
    // Both must go: a point outlives its container, and its sinks with it.
    point.Reset();
    source.Reset();
    EXPECT_EQ(log, "first second ");
}

TEST_F(Events, ConnectionsAreWalkedPastThoseThatLeft) {
    for (int i = 0; i < 4; ++i) Advise([] {});
    const auto connections = Get(point, &IConnectionPoint::EnumConnections);
    // Leaves 100, 102 and 103. Skip(1) passes 100, and the clone goes on from there with 102 and
    // 103, so it falls short of the three asked for.
    point->Unadvise(101);
    EXPECT_OK(connections->Skip(1));

    CONNECTDATA batch[3] = {};
    ULONG fetched = 0;
    EXPECT_RESULT(S_FALSE, Get(connections, &IEnumConnections::Clone)->Next(3, batch, &fetched));
    ASSERT_EQ(fetched, 2U);
    EXPECT_EQ(batch[0].dwCookie, 102U);
    // The third entry is still null from the initialisation, so adopting the whole batch is fine.
    for (const auto& connection : batch) ComPtr<IUnknown>::Adopt(connection.pUnk);
    // More than one item without a place for the number fetched is refused, since the caller could
    // not tell how many it got.
    EXPECT_RESULT(E_POINTER, connections->Next(2, batch, nullptr));
    EXPECT_RESULT(S_FALSE, connections->Skip(2));
    EXPECT_OK(connections->Reset());
    EXPECT_EQ(NextCookie(connections), 100U);
}

TEST_F(Events, APointWhoseOnlySinkLeftDuringAWalkStillHandsOutAWalk) {
    Advise([] {});
    // Must stay open for the rest of the test: meanwhile a second Unadvise(100) still succeeds,
    // where it would otherwise answer CONNECT_E_NOCONNECTION, and the point grants another walk
    // instead of OLE_E_NOCONNECTION. That walk delivers nothing.
    const auto walking = Get(point, &IConnectionPoint::EnumConnections);
    EXPECT_OK(point->Unadvise(100));
    EXPECT_OK(point->Unadvise(100));
    const auto second = Get(point, &IConnectionPoint::EnumConnections);
    ASSERT_TRUE(second);
    EXPECT_EQ(NextCookie(second), 0U);
}

TEST_F(Events, PointsAreWalkedAsASnapshotAndOutliveTheirContainer) {
    auto points = Get(source, &IConnectionPointContainer::EnumConnectionPoints);
    IConnectionPoint* batch[3] = {};
    ULONG fetched = 0;
    EXPECT_OK(points->Skip(1));
    // Here a short batch counts as success, one of three, unlike the walk over connections;
    // S_FALSE comes once nothing is left.
    EXPECT_OK(Get(points, &IEnumConnectionPoints::Clone)->Next(3, batch, &fetched));
    EXPECT_EQ(fetched, 1U);
    EXPECT_EQ(ComPtr<IConnectionPoint>::Adopt(batch[0]), point);
    // The largest count must stop at the end and not wrap the position around.
    EXPECT_RESULT(S_FALSE, points->Skip(0xFFFFFFFF));
    EXPECT_RESULT(S_FALSE, points->Next(1, batch, &fetched));
    EXPECT_OK(points->Reset());
    EXPECT_OK(points->Next(3, batch, &fetched));
    EXPECT_EQ(fetched, 2U);
    for (IConnectionPoint* each : {batch[0], batch[1]}) ComPtr<IConnectionPoint>::Adopt(each);

    EXPECT_RESULT(OLE_E_NOCONNECTION, Make<ConnectionPointContainer>()->EnumConnectionPoints(points.Put()));
    EXPECT_FALSE(points);
    source.Reset();
    ComPtr<IConnectionPointContainer> container;
    // The point does not keep its container alive and has to notice that it is gone.
    EXPECT_RESULT(E_UNEXPECTED, point->GetConnectionPointContainer(container.Put()));
}

TEST_F(Events, AHelperForwardsWithoutHoldingEitherSide) {
    auto target = Make<Sink>([&] { log += "rung "; }, [&] { log += "released "; });
    auto helper = Make<BellHelper>();
    EXPECT_FALSE(Supports<IBellEvents>(helper));
    // The target is no event source, then it lacks the interface, then the source is offered as a
    // target. None of these may leave the helper half connected, as the later valid call shows.
    EXPECT_RESULT(E_UNEXPECTED, helper->AdviseSource(target, IBellEvents::kIid, target));
    EXPECT_RESULT(E_NOINTERFACE, helper->AdviseSource(target, kOtherEvents, source));
    EXPECT_RESULT(E_NOINTERFACE, helper->AdviseSource(source, IBellEvents::kIid, source));
    EXPECT_OK(helper->Ring(7));

    ASSERT_OK(helper->AdviseSource(target, IBellEvents::kIid, source));
    EXPECT_RESULT(E_UNEXPECTED, helper->AdviseSource(target, IBellEvents::kIid, source));
    // The target has no connection points, so it cannot be the source to leave.
    EXPECT_RESULT(E_POINTER, helper->UnadviseSource(target));
    EXPECT_TRUE(SameObject(Get(helper, &IConnectionHelper::GetTarget), target));
    EXPECT_EQ(helper->Ring(7), 7);
    Fire();
    // Dropping the test's reference ends the target at once, although the helper is still
    // connected to it.
    target.Reset();
    EXPECT_EQ(log, "rung rung released ");

    // Only the point holds the helper now.
    IConnectionHelper* const borrowed = helper;
    helper.Reset();
    // Ends the last reference to the helper, so `borrowed` must not be used after this line.
    EXPECT_OK(borrowed->UnadviseSource(source));
    Fire();
}

}  // namespace
}  // namespace oxar
