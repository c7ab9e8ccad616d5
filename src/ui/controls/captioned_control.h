// The caption property of the kinds that have one (window, label, button,
// check box), kept in one place: read gives the caption last stored, byte for
// byte (the definition's until the first write); a write stores it and shows it.
#pragma once

#include "ui/controls/control.h"

#include <QString>

namespace tarnel::ui {

class CaptionedControl : public Control {
public:
    std::optional<Value> read(Property property) override;
    bool write(Property property, const Value &value) override;

protected:
    enum class CaptionWrites { shown, refused };

    // `caption` is the definition's, in UTF-8.
    CaptionedControl(std::string_view name, EventSink &events, std::string_view caption,
        CaptionWrites writes = CaptionWrites::shown);

    // Puts the caption on the kind's widget; called by showCaption() and on each write.
    virtual void displayCaption(const QString &caption) = 0;
    // For the kind's constructor, once its widget exists.
    void showCaption();

private:
    Text m_caption;
    CaptionWrites m_writes;
};

// A caption shown as it stands on a button: no "&" mnemonics.
QString withoutMnemonics(QString caption);

} // namespace tarnel::ui
