/*
 * Registers the fixture's Probe component in one source file, since several tests include the
 * header.
 */
#include "net/net_fixture.h"

MW_REGISTER(mw::test::Probe)
