#include "platform/db/statements.h"
#include <QHash>
#include <atomic>
#include <list>
#include <mutex>
#include <mysql.h>
#include <unordered_map>

namespace db {
namespace {

constexpr size_t kKept = 64; // per connection

std::atomic<uint64_t> trips{0};
std::atomic<StatementWatch> watch{nullptr};
// On by default; setStatementReuse(false) prepares every statement anew.
std::atomic<bool> reuse{true};

// One connection's statements, most recently used first. Only the thread
// that owns the connection touches it.
struct Kept {
    std::list<std::pair<QByteArray, MYSQL_STMT*>> order;
    QHash<QByteArray, std::list<std::pair<QByteArray, MYSQL_STMT*>>::iterator> index;
};

// Connections may live on several threads (a benchmark's cashiers): the map
// itself is locked; its elements keep their address while others come and go.
// Made once and never destroyed, as the set of live connections: a
// connection dropped by a static owner at exit still forgets its statements.
struct KeptMap {
    std::mutex lock;
    std::unordered_map<const Connection*, Kept> byConnection;
};
KeptMap& kept()
{
    static KeptMap* const k = new KeptMap;
    return *k;
}

Kept* find(const Connection* c, bool create)
{
    std::lock_guard<std::mutex> l(kept().lock);
    auto& m = kept().byConnection;
    const auto it = m.find(c);
    if (it != m.end()) return &it->second;
    return create ? &m[c] : nullptr;
}

} // namespace

void setStatementWatch(StatementWatch w) { watch = w; }
void statementAnswered(const QString& text)
{
    if (const StatementWatch w = watch.load(std::memory_order_relaxed)) w(text);
}

uint64_t roundTrips() { return trips.load(); }
void countRoundTrip() { ++trips; }
void setStatementReuse(bool on) { reuse = on; }
bool statementReuse() { return reuse; }

namespace detail {

MYSQL_STMT* keptStatement(const Connection* c, const QByteArray& sql)
{
    if (!reuse) return nullptr;
    Kept* k = find(c, false);
    if (!k) return nullptr;
    const auto it = k->index.constFind(sql);
    if (it == k->index.constEnd()) return nullptr;
    k->order.splice(k->order.begin(), k->order, *it);
    return k->order.front().second;
}

void keepStatement(const Connection* c, const QByteArray& sql, MYSQL_STMT* stmt)
{
    Kept* k = reuse ? find(c, true) : nullptr;
    if (!k || k->index.contains(sql)) {
        mysql_stmt_close(stmt);
        return;
    }
    k->order.emplace_front(sql, stmt);
    k->index.insert(sql, k->order.begin());
    if (k->order.size() > kKept) {
        mysql_stmt_close(k->order.back().second);
        k->index.remove(k->order.back().first);
        k->order.pop_back();
    }
}

void forgetStatement(const Connection* c, const QByteArray& sql)
{
    Kept* k = find(c, false);
    if (!k) return;
    const auto it = k->index.find(sql);
    if (it == k->index.end()) return;
    mysql_stmt_close((*it)->second);
    k->order.erase(*it);
    k->index.erase(it);
}

void forgetStatements(const Connection* c)
{
    std::lock_guard<std::mutex> l(kept().lock);
    auto& m = kept().byConnection;
    const auto it = m.find(c);
    if (it == m.end()) return;
    for (auto& [sql, stmt] : it->second.order) mysql_stmt_close(stmt);
    m.erase(it);
}

int keptStatements(const Connection* c)
{
    const Kept* k = find(c, false);
    return k ? int(k->order.size()) : 0;
}

} // namespace detail
} // namespace db
