// Reading the webmaster tools' exports: each sample of tests/data/link-exports
// (made by make-samples.py there) for its source, form and links; the files
// refused; and the one form addresses are compared in.
#include "history/link_address.h"
#include "history/link_export.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnel;
using namespace Qt::StringLiterals;
using history::ExportedLink;
using history::ExportForm;
using history::ExportRefusal;
using history::LinkSource;

// Runs sample files, byte strings and a generated file through the export reader, and raw
// addresses through the normalising functions. A slot ending in _data fills a table, and the slot
// of the same name runs once for each row, fetching the columns by name. The reader returns a
// variant holding either a LinkExport or a RefusedExport, so a test must ask for the right
// alternative. This declaration lets an ExportedLink travel through the table, whose cells Qt
// handles by meta-type.
Q_DECLARE_METATYPE(ExportedLink)

namespace {

// The folder macro must expand to a plain string literal, since it is joined to the next literal
// at compile time.
QString sample(const QString &name)
{
    return QStringLiteral(TARNEL_TEST_DATA "/link-exports/") + name;
}

} // namespace

class LinkExportTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The values of a row are streamed in the order the columns are added, and their types must
    // match the columns exactly.
    void readsTheSamples_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<LinkSource>("source");
        QTest::addColumn<ExportForm>("form");
        QTest::addColumn<int>("links");
        QTest::addColumn<ExportedLink>("first");

        // Builds the expected first link. The address is given in its normalised form, without a
        // scheme; an empty target or a null date means that the export has no such value.
        const auto link = [](const char *address, const char *host, const char *target, QDate day) {
            return ExportedLink{.linkingAddress = QString::fromUtf8(address),
                .linkingHost = QString::fromUtf8(host),
                .targetHost = QString::fromUtf8(target),
                .seen = day};
        };
        // Five lines, one of them twice.
        QTest::newRow("Google latest links, UTF-8 BOM, CRLF")
            << u"google-latest-links.csv"_s << LinkSource::google << ExportForm::latestLinks << 4
            << link("q7.test/example.com", "q7.test", "", QDate(2024, 3, 1));
        // Day order matters here: 1 March read month first would turn into 3 January and fail the
        // comparison.
        QTest::newRow("Google latest links, German names, ;, quotes, day first")
            << u"google-latest-links-de.csv"_s << LinkSource::google << ExportForm::latestLinks << 3
            << link("q21.test/example.com", "q21.test", "", QDate(2024, 3, 1));
        // This form lists sites, not pages, so only the linking host is filled in.
        QTest::newRow("Google top linking sites")
            << u"google-top-linking-sites.csv"_s << LinkSource::google << ExportForm::linkingSites
            << 3 << link("", "q35.test", "", QDate());
        QTest::newRow("Google latest links, UTF-16 LE, tabs, month first")
            << u"google-latest-links-utf16le.txt"_s << LinkSource::google << ExportForm::latestLinks
            << 2 << link("q28.test/example.com", "q28.test", "", QDate(2024, 3, 1));
        // Has a target for each link but no date, the reverse of Google's latest links.
        QTest::newRow("Bing inbound links")
            << u"bing-inbound-links.csv"_s << LinkSource::bing << ExportForm::inboundLinks << 3
            << link("q49.test/example.com", "q49.test", "example.com", QDate());
        QTest::newRow("Bing inbound links, UTF-16 BE")
            << u"bing-inbound-links-utf16be.csv"_s << LinkSource::bing << ExportForm::inboundLinks
            << 2 << link("q45.test/example.com", "q45.test", "example.com", QDate());
        QTest::newRow("Baidu, UTF-8 BOM")
            << u"baidu-links.csv"_s << LinkSource::baidu << ExportForm::datedInboundLinks << 2
            << link("q40.test/example.com", "q40.test", "example.com", QDate(2024, 3, 3));
        QTest::newRow("Baidu, other names, UTF-16 LE, year first")
            << u"baidu-links-utf16le.txt"_s << LinkSource::baidu << ExportForm::datedInboundLinks
            << 2 << link("q20.test/example.com", "q20.test", "example.com", QDate(2024, 3, 1));
    }
    void readsTheSamples()
    {
        QFETCH(QString, file);
        QFETCH(LinkSource, source);
        QFETCH(ExportForm, form);
        QFETCH(int, links);
        QFETCH(ExportedLink, first);

        const history::ReadExport read = history::readLinkExportFile(sample(file));
        // Asking by pointer first lets a refused file fail with its own refusal text; std::get on
        // the wrong alternative would throw instead.
        const auto *refused = std::get_if<history::RefusedExport>(&read);
        QVERIFY2(refused == nullptr, qPrintable(refused ? history::refusalText(*refused) : u""_s));
        const auto &exported = std::get<history::LinkExport>(read);
        QCOMPARE(exported.source, source);
        QCOMPARE(exported.form, form);
        QCOMPARE(exported.links.size(), links);
        QCOMPARE(exported.links.first(), first);
        // Only the length of the hash is checked, not its value.
        QCOMPARE(exported.hash.size(), 64);
    }

    // The names do not say whose a file of addresses alone is: the user does.
    void theUserMayNameTheSource()
    {
        // Two lines of two addresses each, with no header. On their own they are taken for a Bing
        // export; a third line with a bare host and a date, added below, makes the source
        // undecidable.
        const QByteArray bytes = "https://q1.test/a,https://example.com/\n"
                                 "https://q2.test/b,https://example.com/x\n";
        const auto unknown = history::readLinkExport(bytes + "https://q3.test/,x.test,2024-01-01");
        QCOMPARE(std::get<history::RefusedExport>(unknown).why, ExportRefusal::unknownSource);
        // The same bytes that were refused are read once the caller names the source, and the last
        // line counts although no line break ends it.
        const auto named = history::readLinkExport(
            bytes + "https://q3.test/,x.test,2024-01-01", LinkSource::baidu);
        QCOMPARE(std::get<history::LinkExport>(named).source, LinkSource::baidu);
        QCOMPARE(std::get<history::LinkExport>(named).links.size(), 3);
        // Without a header line, by content alone: a Bing export.
        QCOMPARE(
            std::get<history::LinkExport>(history::readLinkExport(bytes)).source, LinkSource::bing);
    }

    // The last row names a file that does not exist, to reach the refusal for one that cannot be
    // opened. The refusal for size has a test of its own, which makes its file at run time.
    void refuses_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<ExportRefusal>("why");
        QTest::newRow("binary") << u"refused-binary.csv"_s << ExportRefusal::binary;
        QTest::newRow("GBK") << u"refused-gbk.csv"_s << ExportRefusal::encoding;
        QTest::newRow("no address column")
            << u"refused-wrong-form.csv"_s << ExportRefusal::noAddressColumn;
        QTest::newRow("missing") << u"no-such-file.csv"_s << ExportRefusal::cannotRead;
    }
    void refuses()
    {
        QFETCH(QString, file);
        QFETCH(ExportRefusal, why);
        const auto read = history::readLinkExportFile(sample(file));
        // QVERIFY leaves the function when it fails, so the std::get below is reached only with a
        // refusal in hand.
        QVERIFY(std::holds_alternative<history::RefusedExport>(read));
        const auto &refused = std::get<history::RefusedExport>(read);
        QCOMPARE(refused.why, why);
        QVERIFY(!history::refusalText(refused).isEmpty());
    }

    // Refused by its size, before a byte of it is read (the file is sparse).
    void refusesAHugeFile()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(u"huge.csv"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A proper header and link come first, so that the content gives no other ground for
        // refusal.
        file.write("Linking page,Last crawled\nhttps://q1.test/a,2024-01-01\n");
        // One byte over the limit is the smallest size that must be refused; resize extends the
        // file without writing the data in between.
        QVERIFY(file.resize(history::maxExportBytes + 1));
        // Closed before the reader opens it by name, so that the written bytes are flushed.
        file.close();
        const auto read = history::readLinkExportFile(file.fileName());
        QCOMPARE(std::get<history::RefusedExport>(read).why, ExportRefusal::tooLarge);
    }

    void normalisesAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("host");
        QTest::newRow("scheme, www, case, closing slash")
            << u"HTTPS://WWW.Q1.test/Page/"_s << u"q1.test/Page"_s << u"q1.test"_s;
        QTest::newRow("no scheme") << u"q1.test/page"_s << u"q1.test/page"_s << u"q1.test"_s;
        QTest::newRow("default port, fragment, query")
            << u"http://q1.test:80/p?a=1#top"_s << u"q1.test/p?a=1"_s << u"q1.test"_s;
        // A port that is not the default stays in the address but never enters the host:
        // q1.test:8080 against q1.test.
        QTest::newRow("other port")
            << u"http://q1.test:8080/"_s << u"q1.test:8080"_s << u"q1.test"_s;
        // Names outside ASCII are compared in their xn-- form, so either spelling of a host
        // matches the other.
        QTest::newRow("IDN") << u"https://例子.test/"_s << u"xn--fsqu00a.test"_s
                             << u"xn--fsqu00a.test"_s;
        // What is not a web address gives an empty string for both results. QString treats null
        // and empty as equal, so either passes.
        QTest::newRow("not the web") << u"ftp://q1.test/"_s << QString() << QString();
        QTest::newRow("words") << u"an anchor text"_s << QString() << QString();
    }
    void normalisesAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, normal);
        QFETCH(QString, host);
        QCOMPARE(history::normalisedAddress(address), normal);
        QCOMPARE(history::normalisedHost(address), host);
    }
};

// Starts a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(LinkExportTest)
#include "link_export_test.moc"
