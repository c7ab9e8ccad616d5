// Imports of the sample exports (tests/data/link-exports) into a real history
// of seeded runs, through the store: what each read and matched, a file taken
// twice, files refused leaving the history as it was, and what the reader
// then says of each query page.
#include "history/history_reader.h"
#include "history/history_store.h"
#include "support/history_seed.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnel;
using namespace Qt::StringLiterals;
using history::LinkImportResult;
using history::LinkSource;
using Kind = LinkImportResult::Kind;

namespace {

const QDateTime seededStart = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);

QString sample(const QString &name)
{
    return QStringLiteral(TARNEL_TEST_DATA "/link-exports/") + name;
}

LinkImportResult import(history::HistoryStore &store, const QString &path,
    std::optional<LinkSource> source = std::nullopt)
{
    std::optional<LinkImportResult> result;
    store.importLinks(path, source, [&result](const LinkImportResult &done) { result = done; });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 20000))
        return {.kind = Kind::failed, .message = u"no answer"_s};
    return *result;
}

// Every row of the imports' tables, to compare a history before and after.
QList<QVariantList> importTables(const QString &path)
{
    QList<QVariantList> rows;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"peek"_s);
        database.setDatabaseName(path);
        database.open();
        for (const QString &table : {u"link_imports"_s, u"imported_links"_s}) {
            QSqlQuery query(database);
            query.exec(u"SELECT * FROM %1 ORDER BY rowid"_s.arg(table));
            while (query.next()) {
                QVariantList row{table};
                for (int k = 0; k < query.record().count(); ++k)
                    row.append(query.value(k));
                rows.append(row);
            }
        }
    }
    QSqlDatabase::removeDatabase(u"peek"_s);
    return rows;
}

} // namespace

class LinkImportTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_path = m_folder->filePath(u"history.sqlite"_s);
        // Every page https://q<k>.test/example.com, k = 1 to 52.
        QVERIFY(testing::seedHistory(m_path, {{.domain = u"example.com"_s, .start = seededStart}}));
    }

    void importsTheSamples_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<LinkSource>("source");
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("byAddress");
        QTest::addColumn<int>("byHost");
        // q7 as it is; q14 with www, http and a closing slash; q3 another page.
        QTest::newRow("Google latest links")
            << u"google-latest-links.csv"_s << LinkSource::google << 4 << 2 << 1;
        QTest::newRow("Google latest links, German")
            << u"google-latest-links-de.csv"_s << LinkSource::google << 3 << 1 << 1;
        QTest::newRow("Google top linking sites")
            << u"google-top-linking-sites.csv"_s << LinkSource::google << 3 << 0 << 2;
        QTest::newRow("Google latest links, UTF-16 LE")
            << u"google-latest-links-utf16le.txt"_s << LinkSource::google << 2 << 2 << 0;
        QTest::newRow("Bing inbound links")
            << u"bing-inbound-links.csv"_s << LinkSource::bing << 3 << 2 << 1;
        QTest::newRow("Bing inbound links, UTF-16 BE")
            << u"bing-inbound-links-utf16be.csv"_s << LinkSource::bing << 2 << 1 << 0;
        QTest::newRow("Baidu") << u"baidu-links.csv"_s << LinkSource::baidu << 2 << 1 << 0;
        QTest::newRow("Baidu, UTF-16 LE")
            << u"baidu-links-utf16le.txt"_s << LinkSource::baidu << 2 << 2 << 0;
    }
    void importsTheSamples()
    {
        QFETCH(QString, file);
        QFETCH(LinkSource, source);
        QFETCH(int, read);
        QFETCH(int, byAddress);
        QFETCH(int, byHost);

        history::HistoryStore store(m_path);
        const LinkImportResult result = import(store, sample(file));
        QCOMPARE(result.kind, Kind::imported);
        QCOMPARE(result.source, source);
        QCOMPARE(result.linksRead, read);
        QCOMPARE(result.added, read);
        QCOMPARE(result.matchedByAddress, byAddress);
        QCOMPARE(result.matchedByHost, byHost);
        const QString report = history::importReport(file, result);
        QVERIFY2(report.contains(u"读到 %1 条外链"_s.arg(read)), qPrintable(report));
        QVERIFY2(report.contains(u"相符 %1 条"_s.arg(byAddress + byHost)), qPrintable(report));
    }

    // The same bytes again add nothing and are not noted again; the same
    // links in another file (here another encoding) are noted, adding none.
    void aFileTwiceAddsNothing()
    {
        history::HistoryStore store(m_path);
        QCOMPARE(import(store, sample(u"google-latest-links.csv"_s)).kind, Kind::imported);
        QVERIFY(store.flush(10000));
        const QList<QVariantList> once = importTables(m_path);
        const LinkImportResult again = import(store, sample(u"google-latest-links.csv"_s));
        QCOMPARE(again.kind, Kind::alreadyImported);
        QVERIFY(again.importedBefore.isValid());
        QVERIFY(store.flush(10000));
        QCOMPARE(importTables(m_path), once);

        QFile original(sample(u"google-latest-links.csv"_s));
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(original.readAll());
        QFile copy(m_folder->filePath(u"saved-again.txt"_s));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write("\xFF\xFE");
        copy.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        copy.close();
        const LinkImportResult resaved = import(store, copy.fileName());
        QCOMPARE(resaved.kind, Kind::imported);
        QCOMPARE(resaved.linksRead, 4);
        QCOMPARE(resaved.added, 0);
        QVERIFY(store.flush(10000));
        QCOMPARE(importTables(m_path).size(), once.size() + 1);
    }

    void refusalsLeaveTheHistoryAsItWas_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("binary") << u"refused-binary.csv"_s;
        QTest::newRow("GBK") << u"refused-gbk.csv"_s;
        QTest::newRow("no address column") << u"refused-wrong-form.csv"_s;
        QTest::newRow("huge") << QString();
    }
    void refusalsLeaveTheHistoryAsItWas()
    {
        QFETCH(QString, file);
        QString path = sample(file);
        if (file.isEmpty()) {
            QFile huge(m_folder->filePath(u"huge.csv"_s));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            huge.write("Linking page,Last crawled\nhttps://q7.test/example.com,2024-01-01\n");
            QVERIFY(huge.resize(history::maxExportBytes + 1));
            path = huge.fileName();
        }
        history::HistoryStore store(m_path);
        QCOMPARE(import(store, sample(u"bing-inbound-links.csv"_s)).kind, Kind::imported);
        QVERIFY(store.flush(10000));
        const QList<QVariantList> before = importTables(m_path);
        const LinkImportResult refused = import(store, path);
        QCOMPARE(refused.kind, Kind::refused);
        QVERIFY(!refused.message.isEmpty());
        QVERIFY(history::importReport(file, refused).contains(refused.message));
        QVERIFY(store.flush(10000));
        QCOMPARE(importTables(m_path), before);
    }

    // Each page says what each engine recorded: by its own address, else by
    // its host; a link to another domain says nothing of this one.
    void theReaderTellsWhatEachEngineRecorded()
    {
        {
            history::HistoryStore store(m_path);
            for (const QString &file :
                {u"google-latest-links.csv"_s, u"google-top-linking-sites.csv"_s,
                    u"bing-inbound-links.csv"_s, u"baidu-links-utf16le.txt"_s})
                QCOMPARE(import(store, sample(file)).kind, Kind::imported);
        }
        history::HistoryReader reader(m_path);
        QCOMPARE(reader.open(), QString());
        QHash<QString, QList<history::LinkRecord>> sightings;
        for (const history::SightingRow &row : reader.sightings(u"example.com"_s))
            sightings.insert(row.address, row.recorded);
        const auto page = [](int k) { return u"https://q%1.test/example.com"_s.arg(k); };
        using history::LinkRecord;
        QCOMPARE(sightings.value(page(7)),
            QList<LinkRecord>(
                {{.source = LinkSource::google, .sameAddress = true, .seen = QDate(2024, 3, 1)}}));
        QCOMPARE(sightings.value(page(35)),
            QList<LinkRecord>({{.source = LinkSource::google, .sameAddress = false}}));
        QCOMPARE(sightings.value(page(50)),
            QList<LinkRecord>({{.source = LinkSource::bing, .sameAddress = true}}));
        QCOMPARE(sightings.value(page(20)),
            QList<LinkRecord>(
                {{.source = LinkSource::baidu, .sameAddress = true, .seen = QDate(2024, 3, 1)}}));
        // Baidu's link from q25 is to other.example.
        QCOMPARE(sightings.value(page(25)), QList<LinkRecord>());
        QCOMPARE(sightings.value(page(10)), QList<LinkRecord>());

        QHash<QString, QList<history::LinkRecord>> templates;
        for (const history::TemplateRow &row : reader.templates())
            templates.insert(row.state.queryTemplate, row.recorded);
        QCOMPARE(templates.value(u"https://q14.test/{domain}"_s),
            QList<LinkRecord>(
                {{.source = LinkSource::google, .sameAddress = true, .seen = QDate(2024, 2, 20)}}));
        QCOMPARE(templates.value(u"https://q25.test/{domain}"_s),
            QList<LinkRecord>(
                {{.source = LinkSource::baidu, .sameAddress = true, .seen = QDate(2024, 3, 2)}}));
        QCOMPARE(templates.value(u"https://q1.test/{domain}"_s), QList<LinkRecord>());
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
};

QTEST_GUILESS_MAIN(LinkImportTest)
#include "link_import_test.moc"
