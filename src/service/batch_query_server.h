// The built-in batch-query service: a web server on 127.0.0.1 whose page
// walks the hidden pane through the query pages for a domain.
//
// GET on the batch-query path (contract/batch_query.h) with the domain, the
// page count, auto and the period in seconds answers a page that loads `count` query pages one
// after another in a frame, the first at once and then one every period, in step with the window's
// count. The domain comes as a run sends it, checked already: closed with one
// "/", with no blank, scheme or further slash to take off; anything else is
// refused (400), not cleaned. Its style is walk.css beside it; it runs no script of its own: the
// program's user script of the pane (browser/walk.js) walks it. Nothing else
// is served, and nothing to a request whose Host is not the server's own.
//
// The walk belongs to the run: armWalk() gives the run's pass, and only a
// request carrying it (the pane's own load, whose header the program adds,
// never a page's script or another process) makes the walk, once a run; the
// same request again gets the same page. Any other GET of the batch page is
// refused, and changes nothing.
//
// Every connection passes a guard first (connection_guard.h): limits on the
// head, the body, the time and the number of connections. A route takes no
// body unless its entry in the route table gives it a cap; each answer closes
// its connection.
//
// What the frame observer (browser/frame_observer.js) saw of each query page
// comes from the pane's walk script over the program's web channel, never
// over the network: takeWalkMessage(). A message without the run's secret, or
// for a page the walk does not have, is refused.
#pragma once

#include "contract/batch_query.h"
#include "proof/observation.h"
#include "service/connection_guard.h"
#include "service/host_spacing.h"
#include "service/page_selection.h"
#include "service/query_pages.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <utility>

class QHttpServerRequest;
class QHttpServerResponse;
class QTcpSocket;

namespace tarnel::service {

// What the history knows when a run starts: each line's state by its text,
// and each domain's cursor, by the domain in lower case.
struct ListState {
    QHash<QString, LineState> lines;
    QHash<QString, ListCursor> cursors;
};

// The pages a walk went through, by their lines' texts, in order; the
// resting lines it passed by; and where the domain's next walk starts.
struct ChosenWalk {
    QStringList pages;
    struct Passed {
        QString text;
        QString reason;
    };
    QList<Passed> resting;
    QStringList fromRest; // resting lines it took, too few others being awake
    ListCursor cursor;
    // Where the next walk starts if this one stops before page i + 1: at that
    // page's line, for the pages taken in list order (not those from rest,
    // nor a second round); past them, `cursor`.
    QList<ListCursor> stopsBefore;
};

// One reading of a query page's document, as the walk forwarded it.
struct PageObservation {
    int page = 0; // 1 to the walk's count
    qint64 sequence = 0; // the order in which the walk sent its messages
    QString document = {}; // the observer's name for the document it read
    bool last = false; // the walk's last reading before it replaced the page
    bool left = false; // read as the document was being left
    bool seen = false; // false: the walk asked, and no observer answered
    proof::Observation observation = {};
};

class BatchQueryServer final : public QObject {
    Q_OBJECT
public:
    static constexpr int realMillisecondsPerSecond = 1000;
    static constexpr int defaultPageCount = batch_query::pageCount;
    static constexpr int largestPageCount = 500;
    static constexpr double longestPeriodSeconds = 3600.0;
    // The longest domain: a host name has at most 253 characters.
    static constexpr qsizetype longestDomain = 253;

    // `millisecondsPerSecond` scales the walk: tests run it faster than real.
    explicit BatchQueryServer(
        int millisecondsPerSecond = realMillisecondsPerSecond, QObject *parent = nullptr);
    ~BatchQueryServer() override;

    // Limits for the connections from the next listen() on (tests make them short).
    void setLimits(const ServerLimits &limits) { m_limits = limits; }
    // Listens on 127.0.0.1 at a port the system chooses, unless it does
    // already; false when it cannot.
    bool listen();
    // Connections open now (0 before listen()).
    int openConnections() const;
    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "127.0.0.1:<port>": the host of the query address, and the only Host
    // header answered.
    QString host() const;

    // The list that the pages from now on are made from.
    void setQueryPages(QueryPageList list);
    const QueryPageList &queryPages() const { return m_pages; }
    // Asked for the list's state as each walk chooses its pages, so that it
    // has the latest; walkChosen gives the cursor to keep. Without one, every
    // walk starts at the top with every line awake.
    void setListStateSource(std::function<ListState()> source);
    // The time resting lines are measured against (tests set their own).
    void setClock(std::function<QDateTime()> clock);

    // Walks side by side, each by a number of its own (the window has walk
    // 0 alone; a command line of several jobs one a job), each with its own
    // secret, pass and pages.
    //
    // A new secret for the walk's pages from now on: only their pages'
    // observations are taken. An empty one takes none.
    void setObservationSecret(const QByteArray &secret) { setObservationSecret(0, secret); }
    void setObservationSecret(int walk, const QByteArray &secret);
    static QByteArray makeSecret();
    // The pass of the run's walk: the next GET of the batch page with it in
    // the walk-pass header makes the walk; empty: none at all.
    void armWalk(const QByteArray &pass) { armWalk(0, pass); }
    void armWalk(int walk, const QByteArray &pass);
    // One message of a walk script (its run's secret, the page, what the
    // observer saw); false when it is refused.
    bool takeWalkMessage(const QJsonObject &message);
    // The walk asks which of its pages goes next (its secret, the page's
    // number, and in how many milliseconds the page after it is due,
    // "followsIn"): {"index": i} into the pages it was served, or {"wait": ms}
    // while the host it is to ask is busy (HostSpacing); {"stop": true} when
    // it is no walk armed now (its run has ended). The host of the page after
    // is reserved for it (HostSpacing::reserve).
    QJsonObject nextPage(const QJsonObject &message);
    // The spacing of requests to one host that every walk keeps; none: in list order.
    void setHostSpacing(HostSpacing *spacing) { m_spacing = spacing; }
    // Walks side by side: one whose next host is busy takes the first of its
    // lines left whose host is free. Otherwise a walk keeps its list's order
    // and waits for a busy host.
    void setWalksSideBySide(bool sideBySide) { m_walksSideBySide = sideBySide; }
    // Page `page` (1-based) of the walk's last served: its address, and the
    // list line it was made from.
    QUrl addressOfPage(int page, int walk = 0) const;
    QString templateOfPage(int page, int walk = 0) const;
    // "http://127.0.0.1:<port>", the walk page's origin.
    QString origin() const;

Q_SIGNALS:
    // A batch page for `domain` went out; the templates in `leftOut` could
    // not take the domain (a host part that is no host name, say).
    void walkServed(const QString &domain, const QStringList &leftOut, int walk);
    // Right after walkServed, when the walk has pages.
    void walkChosen(const QString &domain, const tarnel::service::ChosenWalk &chosen, int walk);
    // A walk took a line out of turn, its host being busy: its pages' order now.
    void walkReordered(const tarnel::service::ChosenWalk &chosen, int walk);
    // The walk page sent its frame to page `page`; redirects are the same page.
    void pageStarted(int page, int walk);
    // The walk page forwarded an observation of one of its pages.
    void pageObserved(const tarnel::service::PageObservation &observation, int walk);

private:
    class HttpServer;
    enum class Resource { batchPage, style };
    // What the server answers: the method and the exact path, and the most a
    // request there may carry (0: no body at all).
    struct Route {
        QString path;
        QByteArray method;
        Resource resource;
        qint64 bodyBytes = 0;
    };

    Admission admit(const RequestHead &head) const;
    const Route *routeFor(QByteArrayView path, QByteArrayView method) const;
    QHttpServerResponse response(const QHttpServerRequest &request);
    QHttpServerResponse batchPage(const QHttpServerRequest &request);
    struct Walk;
    // The walk's addresses for `domain`, chosen by the list's state.
    QList<QUrl> choosePages(int walkNumber, Walk &walk, const QString &domain, int count);
    // The walk whose secret `message` carries, or null.
    std::pair<int, Walk *> walkOf(const QJsonObject &message);

    std::unique_ptr<HttpServer> m_server;
    ConnectionGuard *m_guard = nullptr; // the HTTP server's child
    ServerLimits m_limits;
    QList<Route> m_routes;
    int m_millisecondsPerSecond;
    quint16 m_port = 0;
    QueryPageList m_pages;
    std::function<ListState()> m_listStateSource;
    std::function<QDateTime()> m_clock;
    struct Walk {
        QByteArray secret;
        QByteArray pass; // of the walk armed
        QByteArray page; // the page served with it, once it has been
        QList<QUrl> addresses; // of the last walk served, in the order served
        ChosenWalk chosen; // their lines; its pages in the order they went out
        QList<int> order; // indices into `addresses` of the pages sent out, in turn
    };
    // The walk's pages in the order they go out, and where it goes on.
    static ChosenWalk reordered(const Walk &walk);
    // Reserves the host of the walk's next line left for when `message` says it is due.
    void reserveFollowing(int number, const Walk &walk, const QJsonObject &message);

    std::map<int, Walk> m_walks;
    HostSpacing *m_spacing = nullptr;
    bool m_walksSideBySide = false;
};

} // namespace tarnel::service
