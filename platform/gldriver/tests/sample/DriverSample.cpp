// Needs the LLVM stand-in, as Mesa's drivers need LLVM.
extern "C" int sampleAskOwner();

extern "C" int sampleDriverEntry()
{
    return sampleAskOwner();
}
