// SPDX-License-Identifier: GPL-3.0-or-later
#include "uriglib.h"

#include <glib.h>

// Copies GLib's string before freeing it; a null result becomes an empty string.
std::string uriSegunGlib(const std::string &ruta)
{
    gchar *uri = g_filename_to_uri(ruta.c_str(), nullptr, nullptr);
    const std::string resultado = uri ? uri : "";
    g_free(uri);
    return resultado;
}
