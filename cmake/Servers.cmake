# Built-in hosts of the publisher's servers. Servers.ini in the program folder overrides each
# of them at run time. The defaults lie under the reserved .example domain so that a build
# nobody configured never contacts a real host. Every default is HTTPS (the certificate is
# checked); plain http:// still works where a publisher configures it.
set(VANTO_CATALOGUE_MIRROR1 "https://mirror1.vantogame.example" CACHE STRING "First catalogue mirror")
set(VANTO_CATALOGUE_MIRROR2 "https://mirror2.vantogame.example" CACHE STRING "Second catalogue mirror")
set(VANTO_CATALOGUE_MIRROR3 "https://mirror3.vantogame.example" CACHE STRING "Third catalogue mirror")
set(VANTO_WEB_SITE "https://www.vantogame.example" CACHE STRING "Publisher's web site (flagship pages)")
set(VANTO_STATISTICS "https://stat.vantogame.example" CACHE STRING "Statistics server")
set(VANTO_CRASH_SERVER1 "https://crash.vantogame.example" CACHE STRING "Crash collection server")
set(VANTO_CRASH_SERVER2 "https://crash-en.vantogame.example" CACHE STRING "Crash collection server for other code pages")
