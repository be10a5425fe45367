// The data layer's answers to the macro language and the standard filter
// conditions (foundation/macro_services.h): temporary datasources on provider
// "p0" of the default connection, look-ups, a datasource's field as text and
// the default connection's dialect markers.
#pragma once

// Installs the data layer's macro services in place of the "no database"
// answers. The program calls it once at start-up, tests in their set-up;
// calling it again replaces the installed services with fresh ones. The
// services read DefaultConnection() at each call, so the order against
// SetDefaultConnection does not matter.
void installDataMacroServices();
