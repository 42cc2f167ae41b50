# These tests run processes named kestrun, which the client's accepted-upgrade test ends.
set(QOR_TEST_PROPERTIES RESOURCE_LOCK companion-program-names)
