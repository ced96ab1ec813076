## examples/two_tone_spectrum.m writes its picture: a PNG of 800 x 450 pixels
## that is more than a blank header.
##
## Usage: octave ... example_test.m EXAMPLE PICTURE
## The example runs in this session and takes its picture name from the last
## command-line argument, PICTURE.
1;

args = argv ();
example = args{1};
picture = args{2};
if (exist (picture, "file"))
  delete (picture);
endif

source (example);

assert (exist (picture, "file") == 2, "the example wrote no picture at %s", picture);
fid = fopen (picture, "r");
header = fread (fid, 24, "uint8")';
fclose (fid);
info = dir (picture);
assert (isequal (header(1:8), [137 80 78 71 13 10 26 10]), "%s is not a PNG", picture);
width = header(17:20) * [2^24; 2^16; 2^8; 1];
height = header(21:24) * [2^24; 2^16; 2^8; 1];
assert (width == 800 && height == 450, "picture of %d x %d pixels", width, height);
assert (info.bytes > 5000, "picture of only %d bytes", info.bytes);
printf ("picture %s: %d x %d pixels, %d bytes\n", picture, width, height, info.bytes);
