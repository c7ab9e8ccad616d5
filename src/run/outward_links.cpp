#include "outward_links.h"

#include "names.h"
#include "settings.h"

namespace tarnel::run {

void bannerPress(ui::WindowAccess &window, const ui::EventArgs &)
{
    window.openAddress(ui::Text(settings::sponsorPage));
}

void speedBoxClick(ui::WindowAccess &window)
{
    window.write(ui::names::speedCheckBox, ui::Property::checked, true);
}

} // namespace tarnel::run
