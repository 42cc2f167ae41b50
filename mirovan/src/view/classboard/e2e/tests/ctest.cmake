# The client's accepted upgrade ends every process of this user named like a companion program.
set(QOR_TEST_PROPERTIES RESOURCE_LOCK companion-program-names)
