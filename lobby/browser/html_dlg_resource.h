// Resource id of the page host's template (read by the code and by html_dlg.rc).
#pragma once

#define IDD_HTML_DIALOG 154
