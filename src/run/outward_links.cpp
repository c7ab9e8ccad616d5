/*
 * Both handlers act through the window alone: one opens the sponsor's page, the other sets the
 * check mark again.
 */
#include "run/outward_links.h"

#include "contract/names.h"
#include "contract/settings.h"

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
