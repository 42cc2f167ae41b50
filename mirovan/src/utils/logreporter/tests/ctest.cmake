# The client ends processes named like the uploader ("kestrun") here (a restarted uploader, a
# second client at start-up): no test running such a program may run meanwhile.
set(QOR_TEST_PROPERTIES RESOURCE_LOCK companion-program-names)
