namespace mw {}
