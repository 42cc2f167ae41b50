// Answers which definition of sampleOwner its own call reached: 1 is its own.
extern "C" int sampleOwner()
{
    return 1;
}

extern "C" int sampleAskOwner()
{
    return sampleOwner();
}
