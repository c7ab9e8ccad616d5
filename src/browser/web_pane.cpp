#include "browser/web_pane.h"

#include "browser/load_watch.h"
#include "browser/pane_mode.h"

#include <QChildEvent>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>

namespace tarnel::browser {

namespace {

// Smallest, smaller, normal, larger, largest.
constexpr std::array<qreal, 5> zoomSteps = {0.67, 0.8, 1.0, 1.25, 1.5};

// A '%' that starts no escape sequence stands for itself. QUrl would take one
// such '%' as a reason to re-escape every other one as well, turning a
// well-formed "%20" into "%2520"; spell just the stray ones as "%25".
QString withStrayPercentsEscaped(const QString &text)
{
    const auto isHex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    };
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        result += text.at(i);
        if (text.at(i) == u'%'
            && !(i + 2 < text.size() && isHex(text.at(i + 1)) && isHex(text.at(i + 2))))
            result += QStringLiteral("25");
    }
    return result;
}

} // namespace

WebPane::WebPane(QWebEngineProfile &profile, WebPage::OpenPopup openPopup, QWidget *parent)
    : QWebEngineView(parent)
    , m_mode(std::make_shared<PaneMode>())
{
    m_page = new WebPage(profile, std::move(openPopup), m_mode, WebPage::Seen::hidden, this);
    setPage(m_page);
    m_loadWatch = new LoadWatch(*m_page,
        [this](ui::LoadFailure failure, int status) { reportLoadFailure(failure, status); });
    connect(m_page, &WebPage::rendererEnded, this, &WebPane::rendererEnded);
    setFocusPolicy(Qt::NoFocus);
    connect(m_page, &QWebEnginePage::linkHovered, this, [this](const QString &text) {
        m_statusText = text;
        Q_EMIT statusTextChanged(text);
    });
}

void WebPane::rendererEnded(WebPage::RendererEnd reason, bool normal)
{
    if (!m_loadWatch)
        return;
    switch (reason) {
    case WebPage::RendererEnd::stuck: {
        // Ended on the way to a new address: nothing to report, and that
        // address loads again in a renderer of its own, watched anew.
        const QUrl url = urlFromText(m_writtenAddress);
        m_loadWatch->watch(url);
        QTimer::singleShot(0, m_page, [page = m_page, url] {
            if (page)
                page->load(url);
        });
        return;
    }
    case WebPage::RendererEnd::outOfMemory:
        m_loadWatch->expectRendererEnd(ui::LoadFailure::outOfMemory);
        break;
    case WebPage::RendererEnd::none:
        break;
    }
    m_loadWatch->rendererEnded(normal);
}

WebPane::~WebPane() = default;

bool WebPane::event(QEvent *event)
{
    // The engine draws into a child widget of its own, made and remade with
    // the page's renderer, that takes the keyboard focus for the view; the
    // pane never takes it, so neither does that child.
    if (event->type() == QEvent::ChildPolished) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->setFocusPolicy(Qt::NoFocus);
    }
    return QWebEngineView::event(event);
}

QUrl WebPane::urlFromText(const QString &text)
{
    const QString spelled = withStrayPercentsEscaped(text);
    QUrl url(spelled, QUrl::TolerantMode);
    if (url.scheme().isEmpty() && !text.isEmpty())
        url = QUrl(QStringLiteral("http://") + spelled, QUrl::TolerantMode);
    return url;
}

qreal WebPane::zoomFactorFor(int step)
{
    return zoomSteps[std::size_t(std::clamp(step, smallestFontSize, largestFontSize))];
}

void WebPane::setAddress(const QString &address)
{
    m_writtenAddress = address;
    if (!m_page)
        return;
    const QUrl url = urlFromText(address);
    // Before the load, so that whatever it replaces counts no longer.
    m_loadWatch->watch(url);
    m_page->startAfresh(url);
    m_page->load(url);
}

QString WebPane::address() const
{
    return m_page ? m_page->url().toString() : QString();
}

void WebPane::setFontSize(int step)
{
    m_fontSize = std::clamp(step, smallestFontSize, largestFontSize);
    if (m_page)
        m_page->setZoomFactor(zoomFactorFor(m_fontSize));
}

void WebPane::setOffline(bool offline)
{
    m_mode->offline = offline;
}

bool WebPane::offline() const
{
    return m_mode->offline;
}

void WebPane::setSilent(bool silent)
{
    m_mode->silent = silent;
}

bool WebPane::silent() const
{
    return m_mode->silent;
}

void WebPane::onLoadFailed(std::function<void(const ui::PaneLoadFailure &)> handler)
{
    m_loadFailed = std::move(handler);
}

void WebPane::reportLoadFailure(ui::LoadFailure failure, int status)
{
    if (m_loadWatch)
        m_loadWatch->forget();
    if (m_loadFailed)
        m_loadFailed({failure, status, m_writtenAddress});
}

void WebPane::expectRendererEnd(ui::LoadFailure reportAs)
{
    if (m_loadWatch)
        m_loadWatch->expectRendererEnd(reportAs);
}

void WebPane::setLoadTimeout(std::chrono::milliseconds timeout)
{
    if (m_loadWatch)
        m_loadWatch->setTimeout(timeout);
}

void WebPane::setLetGoTime(std::chrono::milliseconds time)
{
    if (m_page)
        m_page->setLetGoTime(time);
}

QString WebPane::caption() const
{
    return m_page ? m_page->title() : QString();
}

WebPage *WebPane::webPage() const
{
    return m_page;
}

void WebPane::releasePage()
{
    delete m_page.data();
}

} // namespace tarnel::browser
