// The last library of the run path chain: loaded by runpath_dep through its run path.
extern "C" int RunPathLeafValue()
{
    return 0x111;
}
