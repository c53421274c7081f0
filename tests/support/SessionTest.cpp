// The shared fixture follows.
