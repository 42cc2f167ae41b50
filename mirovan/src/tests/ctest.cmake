# A client that finds another of its name at start-up also ends the uploader ("kestrun").
set(QOR_TEST_PROPERTIES RESOURCE_LOCK companion-program-names)
