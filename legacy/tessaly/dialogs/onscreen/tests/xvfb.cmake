# Translucent windows are read back from the screen: a compositing manager is needed.
set(QOR_XVFB_OPTIONS "--composite")
