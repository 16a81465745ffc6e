#pragma once

// Several chat servers as nodes of one cluster: a redis-server and a fresh PostgreSQL database
// (with the demo data) started for the test, and nodes in this process or as processes of their
// own (which a test may kill). A node's records live ClusterTtlSec = 2 s here, so a dead node is
// noticed within seconds.

#include "LocalServices.h"
#include "TestServer.h"
#include "cluster/uCluster.h"
#include "support/ListeningProcess.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TClusterFixture {
public:
    static constexpr int TtlSec = 2;

    // `persistentRedis`: Redis keeps its data over Kill and Start (an append-only file).
    explicit TClusterFixture(bool persistentRedis = false);
    ~TClusterFixture();

    // Why cluster tests cannot run here (Redis or PostgreSQL not installed), or empty.
    static QString Unavailable();

    TRedisProcess& Redis() { return *FRedis; }
    const QString& Database() const { return FDatabase; }

    // A node in this process.
    TTestServer& Node(const std::function<void(TServerSettings&)>& tweak = {});
    // A node as a vornex-chatd process; returns its port (0 when it did not start).
    int NodeProcess();
    void KillProcess(); // SIGKILL, no goodbye

    // The value of a Redis command's reply (integers as text), waited for.
    QByteArray Ask(const QList<QByteArray>& command);

private:
    std::unique_ptr<TRedisProcess> FRedis;
    QString FDatabase;
    std::vector<std::unique_ptr<TTestServer>> FNodes;
    QTemporaryDir FProcessDir;
    TListeningProcess FProcess;
};
