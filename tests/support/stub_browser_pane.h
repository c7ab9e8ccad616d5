// A browser pane without a browser, for window tests that load no page: a
// plain widget that keeps what the window asks of it.
#pragma once

#include "ui/browser_pane.h"

#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace tarnel::testing {

class StubBrowserPane final : public QWidget, public ui::BrowserPane {
public:
    explicit StubBrowserPane(QWidget *parent)
        : QWidget(parent)
    {
    }

    // Owned by its parent widget, like the real pane.
    static ui::BrowserPaneFactory factory()
    {
        return [](QWidget *parent) -> ui::BrowserPane * { return new StubBrowserPane(parent); };
    }

    QWidget *widget() override { return this; }

    // A navigation finishes at once, at the address asked for.
    void setAddress(const QString &address) override { m_addresses.append(address); }
    QString address() const override
    {
        return m_addresses.isEmpty() ? QString() : m_addresses.constLast();
    }
    // Every address written, in order.
    const QStringList &addressesAsked() const { return m_addresses; }

    void setFontSize(int step) override { m_fontSize = std::clamp(step, 0, 4); }
    int fontSize() const override { return m_fontSize; }

    void setOffline(bool offline) override { m_offline = offline; }
    bool offline() const override { return m_offline; }

    void setSilent(bool silent) override { m_silent = silent; }
    bool silent() const override { return m_silent; }

    void onLoadFailed(std::function<void(const ui::PaneLoadFailure &)> handler) override
    {
        m_loadFailed = std::move(handler);
    }
    // Reports a failure as the engine would.
    void failLoad(const ui::PaneLoadFailure &failure)
    {
        if (m_loadFailed)
            m_loadFailed(failure);
    }

    QString statusText() const override { return {}; }
    QString caption() const override { return {}; }

private:
    std::function<void(const ui::PaneLoadFailure &)> m_loadFailed;
    QStringList m_addresses;
    int m_fontSize = 2;
    bool m_offline = false;
    bool m_silent = false;
};

} // namespace tarnel::testing
