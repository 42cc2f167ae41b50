# The updater's process tests wait out the updater's own pauses (an upload given up after 30 s):
# started early, they do not come last in a parallel run.
set(QOR_TEST_PROPERTIES COST 30)
