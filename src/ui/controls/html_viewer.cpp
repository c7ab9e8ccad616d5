// HtmlViewer: the browser pane seen through the contract; texts cross as GBK.
#include "text/gbk.h"
#include "ui/browser_pane.h"
#include "ui/controls/control.h"

namespace tarnel::ui {

namespace {

class HtmlViewerControl final : public Control {
public:
    HtmlViewerControl(const ControlDefinition &definition, BrowserPane &pane, EventSink &events)
        : Control(definition.name, events)
        , m_pane(&pane)
        , m_widget(pane.widget())
    {
        const auto &properties = std::get<HtmlViewerProperties>(definition.properties);
        pane.setOffline(properties.offline);
        pane.setSilent(properties.silent);
        pane.setFontSize(properties.fontSize);
        if (!properties.address.empty())
            pane.setAddress(text::fromGbk(text::gbkFromUtf8(properties.address)));
        pane.onLoadFailed([this](const PaneLoadFailure &failure) {
            EventArgs args;
            args.failure = failure.failure;
            args.status = failure.status;
            args.address = text::toGbk(failure.address);
            raise(loadFailedKey, args);
        });
    }

    QWidget *widget() const override { return m_widget; }

    std::optional<Value> read(Property property) override
    {
        if (property == Property::address)
            return m_widget ? text::toGbk(m_pane->address()) : Text();
        return Control::read(property);
    }

    bool write(Property property, const Value &value) override
    {
        const auto *text = std::get_if<Text>(&value);
        if (property != Property::address || text == nullptr)
            return Control::write(property, value);
        if (m_widget)
            m_pane->setAddress(text::fromGbk(*text));
        return true;
    }

private:
    // Not owned. This plain pointer cannot tell when the pane is gone, so read and write test
    // m_widget before using it.
    BrowserPane *m_pane;
    QPointer<QWidget> m_widget; // the pane goes with its window
};

} // namespace

std::unique_ptr<Control> makeHtmlViewer(
    const ControlDefinition &definition, BrowserPane *pane, EventSink &events)
{
    // The constructor takes a reference and relies on a live window as its sign that the pane can
    // be used, so both are checked first.
    if (pane == nullptr || pane->widget() == nullptr)
        return nullptr;
    return std::make_unique<HtmlViewerControl>(definition, *pane, events);
}

} // namespace tarnel::ui
