// owned by the unicode/normalise work; stub
