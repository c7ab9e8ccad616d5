// Keeps an address the program wrote from being displaced by the document it
// replaces. A navigation that the page starts (a link, a form, a script's
// location, history or reload) just after the program's write now and then
// wins over it in the engine: at the end of a run the walk's next step over
// the maker's page. Until a document of the new address is in place, such a
// navigation of the main frame is refused, and the address loaded again,
// since the asking alone may have cancelled the program's navigation; a page
// that keeps at it has its renderer ended (pageKeepsLeaving()), so that the
// address loads in a fresh one.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

class QWebEngineLoadingInfo;
class QWebEngineNavigationRequest;
class QWebEnginePage;

namespace tarnel::browser {

class ArrivalGuard final : public QObject {
    Q_OBJECT
public:
    // A child of `page`, watching its navigations.
    explicit ArrivalGuard(QWebEnginePage &page);

    // The program is loading `target` into the page.
    void expect(const QUrl &target);
    // How often the address is loaded again before the page's renderer goes.
    static constexpr int reloadsBeforeGivingUp = 10;

Q_SIGNALS:
    void pageKeepsLeaving();

private:
    void navigationRequested(QWebEngineNavigationRequest &request);
    void checkArrival();
    void loadingChanged(const QWebEngineLoadingInfo &info);
    QUrl committedAddress() const;

    QWebEnginePage &m_page;
    bool m_arriving = false;
    QUrl m_target;
    QUrl m_committedBefore; // the document being left
    int m_reloads = 0;
    // The address written and where its server sent it since, spelled alike.
    QList<QByteArray> m_addresses;
};

} // namespace tarnel::browser
