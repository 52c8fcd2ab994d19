// What is particular to the PostgreSQL backend: opening rules and their
// messages, the locator, durability, and a server that stops or restarts
// under a writer. The behaviour every backend shares (writer processes and a
// writer killed in a batch among it) is tested in tests/backends.
#include "vorn/database/PostgresDatabase.h"


#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "database/TempDirectory.h"
#include "support/PostgresServer.h"
#include "support/TestSupport.h"
#include "vorn/database/DatabaseEntry.h"
#include "vorn/database/OpenDatabase.h"
#include "vorn/database/database_error.h"

namespace vorn {
namespace {

using Entry = DatabaseEntry<std::string>;
using test::make_entry;
using test::PostgresServer;
using testing::error_of;

DatabaseOptions writing(bool create = true) {
  DatabaseOptions options;
  options.writable = true;
  options.create_if_missing = create;
  return options;
}

// A fresh, empty PostgreSQL database named after the running test.
std::string fresh_database() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("t_") + info->test_suite_name() + "_" + info->name();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  PostgresServer& server = PostgresServer::shared();
  server.drop_database(name);
  server.create_database(name);
  return name;
}

std::vector<std::string> identifiers_of(const StoredDatabase<Entry>& db) {
  std::vector<std::string> ids;
  for (int i = 0; i < db.size(); ++i) ids.push_back(db.identifier(i).text());
  return ids;
}

TEST(PostgresDatabase, OpeningRules) {
  PostgresServer& server = PostgresServer::shared();
  const std::string name = fresh_database();
  const std::string uri = server.uri(name);

  EXPECT_EQ(error_of([&] { PostgresDatabase<Entry>::open(uri, writing(false)); }),
            "PostgresDatabase::open: not a vorn entry database (no vorn tables): " + uri +
                "; create one with create_if_missing or vorn db create");
  EXPECT_EQ(server.sql(name, "SELECT count(*) FROM pg_tables WHERE tablename LIKE 'vorn%'"), "0\n");

  PostgresDatabase<Entry>::open(uri, writing())->append(make_entry("A", "a"));
  EXPECT_EQ(server.sql(name, "SELECT value FROM vorn_meta WHERE key = 'schema_version'"), "1\n");

  DatabaseOptions exclusive = writing();
  exclusive.error_if_exists = true;
  EXPECT_EQ(error_of([&] { PostgresDatabase<Entry>::open(uri, exclusive); }),
            "PostgresDatabase::open: database already exists: " + uri);

  auto read_only = open_database<Entry>(uri, Archive::READ);
  EXPECT_EQ(read_only->locator(), uri);
  EXPECT_EQ(read_only->store().class_name(), std::string("PostgresDatabase"));
  EXPECT_EQ(*read_only->entry(DatabaseEntryIdentifier("A"))->data(), "a");
  // The store refuses on its own, as the tool uses it without a database.
  EXPECT_EQ(error_of([&] { read_only->store().apply({{EntryStore::Change::remove, DatabaseEntryIdentifier("A"), ""}},
                                                    "apply"); }),
            "PostgresDatabase::apply: database is not opened for writing");
}

TEST(PostgresDatabase, BadDatabasesAreRefusedWithTheReason) {
  PostgresServer& server = PostgresServer::shared();
  const std::string name = fresh_database();
  const std::string uri = server.uri(name);
  PostgresDatabase<Entry>::open(uri, writing());

  server.sql(name, "UPDATE vorn_meta SET value = '2' WHERE key = 'schema_version'");
  EXPECT_EQ(error_of([&] { PostgresDatabase<Entry>::open(uri, writing()); }),
            "PostgresDatabase::open: " + uri + " has schema version 2; this library reads version 1");

  server.sql(name, "DROP TABLE vorn_meta");
  EXPECT_EQ(error_of([&] { PostgresDatabase<Entry>::open(uri, writing()); }),
            "PostgresDatabase::open: not a vorn entry database (no vorn_meta table): " + uri);

  const std::string missing = server.uri("t_no_such_database");
  server.drop_database("t_no_such_database");
  EXPECT_EQ(error_of([&] { PostgresDatabase<Entry>::open(missing, writing(false)); }),
            "PostgresDatabase::open: no such database: " + missing +
                "; create it with create_if_missing or vorn db create");
  EXPECT_EQ(PostgresDatabase<Entry>::open(missing, writing())->size(), 0);
  server.drop_database("t_no_such_database");

  // No server listens on this socket.
  const std::string nowhere = "postgresql:///vorn_test?host=" + server.directory() + "/none&port=5432&user=vorn";
  const std::string refused = error_of([&] { PostgresDatabase<Entry>::open(nowhere, writing()); });
  EXPECT_EQ(refused.rfind("PostgresDatabase::open: cannot connect to " + nowhere + ": connection to server", 0), 0u)
      << refused;
  EXPECT_NE(refused.find("No such file or directory"), std::string::npos) << refused;
}

TEST(PostgresDatabase, LocatorHasNoPassword) {
  struct Case {
    const char* name;
    const char* uri;
    const char* locator;
  };
  const Case cases[] = {
      {"no password", "postgresql://lab@host:5432/genes", "postgresql://lab@host:5432/genes"},
      {"password in the user part", "postgresql://lab:secret@host/genes?sslmode=require",
       "postgresql://lab@host/genes?sslmode=require"},
      {"password parameter", "postgres:///genes?host=/tmp/s&password=secret&user=lab",
       "postgres:///genes?host=/tmp/s&user=lab"},
      {"only a password parameter", "postgresql://h/db?password=x", "postgresql://h/db"},
      {"at sign in the path", "postgresql://h/db?options=a@b", "postgresql://h/db?options=a@b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PostgresEntryStore::without_password(c.uri), c.locator);
  }
}

TEST(PostgresDatabase, DurabilitySetsSynchronousCommit) {
  const std::string uri = PostgresServer::shared().uri(fresh_database());
  DatabaseOptions relaxed = writing();
  relaxed.durability = Durability::relaxed;
  auto db = PostgresDatabase<Entry>::open(uri, relaxed);
  auto& store = static_cast<PostgresEntryStore&>(db->store());
  EXPECT_EQ(store.setting("synchronous_commit"), "off");
  db->set_durability(Durability::full);
  EXPECT_EQ(store.setting("synchronous_commit"), "on");
  EXPECT_EQ(PostgresDatabase<Entry>::open(uri, writing())->store().durability(), Durability::full);
}

TEST(PostgresDatabase, ReconnectsAfterTheServerCameBack) {
  PostgresServer& server = PostgresServer::shared();
  auto db = PostgresDatabase<Entry>::open(server.uri(fresh_database()), writing());
  db->append(make_entry("A", "a"));
  server.restart();
  EXPECT_EQ(db->size(), 1);
  server.restart();
  db->append(make_entry("B", "b"));
  EXPECT_EQ(db->identifier(1).text(), "B");

  server.stop();
  const std::string read_error = error_of([&] { db->size(); });
  const std::string write_error = error_of([&] { db->append(make_entry("C", "c")); });
  server.start();
  EXPECT_EQ(read_error.rfind("PostgresDatabase::size: connection lost: ", 0), 0u) << read_error;
  EXPECT_EQ(write_error.rfind("PostgresDatabase::append: connection lost: ", 0), 0u) << write_error;
  EXPECT_NE(write_error.find("; the change was not applied"), std::string::npos) << write_error;
  EXPECT_EQ(identifiers_of(*db), (std::vector<std::string>{"A", "B"}));
}

// The server restarts while a thread appends: every call returns or says
// what became of its change, and the database holds exactly the changes
// acknowledged or reported applied, at dense positions.
TEST(PostgresDatabase, ServerRestartDuringAppends) {
  PostgresServer& server = PostgresServer::shared();
  const std::string uri = server.uri(fresh_database());
  auto db = PostgresDatabase<Entry>::open(uri, writing());
  std::atomic<int> acknowledged{0};
  std::thread restarter([&] {
    while (acknowledged.load() < 100) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.restart();
  });
  std::vector<std::string> present;
  std::vector<std::string> absent;
  std::vector<std::string> unknown;
  for (int i = 0; i < 200; ++i) {
    const std::string id = "e" + std::to_string(i);
    const std::string error = error_of([&] { db->append(make_entry(id, "x")); });
    if (error.empty()) {
      present.push_back(id);
      ++acknowledged;
    } else if (error.find("; the change was applied") != std::string::npos) {
      present.push_back(id);
    } else if (error.find("; the change was not applied") != std::string::npos) {
      absent.push_back(id);
    } else {
      EXPECT_NE(error.find("whether the change was applied is unknown"), std::string::npos) << error;
      unknown.push_back(id);
    }
    if (!error.empty()) {
      EXPECT_EQ(error.rfind("PostgresDatabase::append: connection lost: ", 0), 0u) << error;
    }
  }
  restarter.join();
  EXPECT_GE(present.size(), 100u);
  auto after = PostgresDatabase<Entry>::open(uri, writing());
  std::vector<std::string> stored = identifiers_of(*after);
  std::vector<std::string> expected;
  for (const std::string& id : stored) {
    if (std::find(unknown.begin(), unknown.end(), id) == unknown.end()) expected.push_back(id);
  }
  EXPECT_EQ(expected, present);
  for (const std::string& id : absent) EXPECT_FALSE(after->identifier_exists(DatabaseEntryIdentifier(id))) << id;
}

}  // namespace
}  // namespace vorn
