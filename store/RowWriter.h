#pragma once
// Writes many rows into one table, at the database's own bulk speed.
//
// On the embedded SQLite database the rows go straight through SQLite's own
// statement interface on the store's connection, one prepared INSERT: Qt's
// value binding costs several microseconds a row, which would dominate a
// network of millions of rows. On PostgreSQL they stream through one COPY ...
// FROM STDIN on the store's connection (libpq), in the server's own text
// format with every value escaped by that format's rules, each row written
// straight into the buffer that is sent; a round trip per row would cost the
// server twenty times the embedded time. Rows written into a table made in
// the same transaction go in frozen (COPY ... FREEZE): already visible to
// every later reader, so neither the first reader nor a vacuum has to visit
// every page of the table once more to mark them. Any other
// database: Store::prepare. Either way no value is ever put into statement
// text, and the rows take part in whatever transaction the store has open.
//
// finish() must be called after the last row: on PostgreSQL the rows reach
// the table only then, and errors in them (a value the column refuses) are
// reported there, failing all of them. A writer destroyed without finish()
// abandons the rows not yet sent (on PostgreSQL: the whole COPY, which leaves
// the transaction failed). No other statement may run on the store while a
// PostgreSQL writer is open.
//
// On SQLite a row whose integer key (the table's INTEGER PRIMARY KEY, set by
// setInt) is the next key the table would give itself is inserted without
// it: SQLite then appends the row without looking its key up, which costs it
// a search of the table a row otherwise. The rows are the same either way.
//
// Errors: construction, insert() and finish() throw quillon::Error with the
// database's message and the statement; on SQLite a failed insert leaves the
// writer usable for the next row.

#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "store/Store.h"

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace quillon::store {

// Thrown by insert() at the stop point of FillStop: not an Error, so that no
// builder takes it for a row it may skip.
struct FillStopped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The seam for tests of interrupted fills, consulted by every RowWriter of the
// process before each row (production code never sets it):
// - FillStop::throwAfter(n): from then on, a writer's insert() throws
//   FillStopped once that writer has written n rows (negative: never, the
//   default); a writer made before the call keeps its stop point.
// - the environment variable QUILLON_FILL_KILL_AFTER=N: the process kills
//   itself (SIGKILL) once its writers together have written N rows, for tests
//   of runs killed part-way.
struct FillStop {
    static void throwAfter(qint64 rows);
};

// A text value in both forms the writer may need, converted once.
struct BoundText {
    BoundText() = default;
    explicit BoundText(const QString& text) : text(text), utf8(text.toUtf8()) {}
    QString text;
    QByteArray utf8;
};

// The SQLite connection under the store's Qt connection, for the few bulk
// paths that go around Qt's per-value cost; null for any other database.
sqlite3* sqliteHandle(Store& store);
// The libpq connection of a PostgreSQL store; null on SQLite.
pg_conn* postgresHandle(Store& store);
// Prepares sql on that connection; the caller finalizes the statement.
// Throws Error with SQLite's message and the statement when it cannot.
sqlite3_stmt* prepareSqlite(sqlite3* db, const QString& sql);

class RowWriter {
  public:
    // Whether the table was made (or emptied) in the transaction the rows
    // are written in, with nothing else read or written in it since: on
    // PostgreSQL the rows are then written frozen.
    enum class Table { Existing, MadeInThisTransaction };

    // Writes into table (a plain identifier) the given columns, in order.
    RowWriter(Store& store, const QString& table, const QStringList& columns,
              Table made = Table::Existing);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Values of the next row by column position. A text must stay alive until
    // insert() has returned.
    void setInt(int column, qint64 value);
    void setDouble(int column, double value);
    void setText(int column, const BoundText& value);
    // A text given as UTF-8 bytes, which must stay alive until insert() has
    // returned: no conversion on SQLite and PostgreSQL.
    void setUtf8(int column, std::string_view utf8);
    void setNull(int column);

    // On SQLite, from now on sends the rows in statements of `rows` rows each
    // (multi-row VALUES), which costs SQLite much less a row; elsewhere it
    // changes nothing. The texts set (setText, setUtf8) must then stay alive
    // until finish() has returned, and a row the database refuses fails the
    // rows sent with it. For builders whose rows cannot fail one by one.
    void batch(int rows);

    // Inserts the row of the values set.
    void insert();
    // Sends what is left and ends the statement; throws Error when the
    // database refused a row.
    void finish();

    // The rows inserted so far.
    qint64 rows() const { return rows_; }

  private:
    // A value of a row waiting for its batch.
    struct Pending {
        enum class Kind { Null, Int, Double, Text } kind = Kind::Null;
        qint64 integer = 0;
        double real = 0;
        std::string_view text;
    };
    void sendCopyData(bool all);
    void findSqliteKey(sqlite3* db, const QString& table, const QStringList& columns);
    void bindInt(int column, qint64 value);
    void bindKey();
    void sendBatch(sqlite3_stmt* statement, std::size_t rows);
    QString batchSql(std::size_t rows) const;
    QString sql_;
    sqlite3_stmt* statement_ = nullptr;  // SQLite: our own statement
    // PostgreSQL: a value of the row being set, kept until insert() writes
    // the row into the buffer in COPY's text form.
    struct Field {
        enum class Kind : unsigned char { Integer, Text, Literal } kind = Kind::Literal;
        qint64 integer = 0;
        std::string_view text;  // the caller's UTF-8, escaped when written
        char literal[32];       // a double or the null marker, as it is sent
        unsigned char length = 0;
    };
    void setCopyLiteral(int column, std::string_view text);
    void writeCopyRow();
    pg_conn* copy_ = nullptr;    // PostgreSQL: the connection in COPY mode
    std::vector<Field> fields_;  // PostgreSQL: the row being set
    std::vector<char> buffer_;   // PostgreSQL: rows not yet sent, the first used_ bytes
    std::size_t used_ = 0;
    QSqlQuery query_;  // other databases
    qint64 rows_ = 0;
    QString table_;  // SQLite batches: the statement's parts
    QStringList columns_;
    sqlite3_stmt* batch_ = nullptr;  // SQLite: the statement of a whole batch
    std::size_t batchRows_ = 0;
    std::vector<Pending> pending_;  // SQLite: the values of the rows of the batch so far
    std::size_t pendingRows_ = 0;
    // SQLite: the position of the table's integer key among the columns (-1:
    // none, or no longer followed after a failure), and the key the table
    // gives the next row inserted without one.
    int keyColumn_ = -1;
    qint64 nextKey_ = 1;
    std::optional<qint64> key_;  // the key set for the row not yet inserted
    qint64 throwAfter_ = -1;
    qint64 killAfter_ = -1;
};

}  // namespace quillon::store
