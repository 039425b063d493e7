/// The objects through which a client listens to workspaces and tables without being kept alive by them.
#pragma once

#include "framework/connection_helper.h"
#include "oxar/suite/geodatabase.h"

namespace oxar::suite::data {

// Passes the three events that both workspace interfaces have in common on to the client's
// listener. Events is the interface to forward, and it must declare these three methods with the
// same parameters.
template <class Events>
class WorkspaceEventsForwarder : public ConnectionHelper<Events> {
public:
    using ConnectionHelper<Events>::ConnectionHelper;

    HRESULT OnDatasetCreated(IDataset* dataset) override {
        // The base class depends on the template parameter, so ForwardEvent is found only through
        // this->. The classes below that are not templates can do without it.
        return this->ForwardEvent(&Events::OnDatasetCreated, dataset);
    }
    HRESULT OnDatasetRenamed(IDataset* dataset, BSTR old_name, BSTR new_name) override {
        return this->ForwardEvent(&Events::OnDatasetRenamed, dataset, old_name, new_name);
    }
    HRESULT OnDatasetDeleted(IDataset* dataset) override {
        return this->ForwardEvent(&Events::OnDatasetDeleted, dataset);
    }
};

// The three common events are enough here, so it adds just its class identity.
class WorkspaceEventsHelper final : public WorkspaceEventsForwarder<IWorkspaceEvents> {
public:
    OXAR_CLASS(WorkspaceEventsHelper, CLSID_WorkspaceEventsHelper);
    using WorkspaceEventsForwarder::WorkspaceEventsForwarder;
};

// A class of its own, because it listens through another interface, which has a fourth event for
// changed datasets.
class WorkspaceEvents2Helper final : public WorkspaceEventsForwarder<IWorkspaceEvents2> {
public:
    OXAR_CLASS(WorkspaceEvents2Helper, CLSID_WorkspaceEvents2Helper);
    using WorkspaceEventsForwarder::WorkspaceEventsForwarder;

    HRESULT OnDatasetChanged(IDataset* dataset) override {
        return ForwardEvent(&IWorkspaceEvents2::OnDatasetChanged, dataset);
    }
};

// These events concern the fields of one table and share no method with the workspace events, so
// it builds on ConnectionHelper directly.
class SchemaEventsHelper final : public ConnectionHelper<IObjectClassSchemaEvents> {
public:
    OXAR_CLASS(SchemaEventsHelper, CLSID_SchemaEventsHelper);
    using ConnectionHelper::ConnectionHelper;

    HRESULT OnFieldAdded(BSTR name) override { return ForwardEvent(&IObjectClassSchemaEvents::OnFieldAdded, name); }
    HRESULT OnFieldDeleted(BSTR name) override { return ForwardEvent(&IObjectClassSchemaEvents::OnFieldDeleted, name); }
    HRESULT OnSchemaChanged() override { return ForwardEvent(&IObjectClassSchemaEvents::OnSchemaChanged); }
};

}  // namespace oxar::suite::data
