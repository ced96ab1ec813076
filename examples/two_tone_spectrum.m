## The magnitude spectrum of two tones in noise, computed by FFT and plotted
## to a PNG without a display (gnuplot).
##
##   octave --no-gui --path build/default/octave examples/two_tone_spectrum.m [picture.png]
##
## or, with the package installed, the same without --path. The picture goes
## to two_tone_spectrum.png in the current folder unless a name is given.
## One second sampled at 1000 Hz: sines of 50 Hz (amplitude 1) and 120 Hz
## (amplitude 0.5) plus noise, fixed seed.
1;

if (! exist ("FFT", "file"))
  pkg load kelifft
endif
args = argv ();
picture = "two_tone_spectrum.png";
if (! isempty (args))
  picture = args{end};
endif

rate = 1000;
n = 1000;
t = (0:n-1) / rate;
randn ("state", 1234);
x = sin (2 * pi * 50 * t) + 0.5 * sin (2 * pi * 120 * t) + 0.7 * randn (1, n);

S = FFT (x);                        # n/2+1 rows: real part, imaginary part
frequency = (0:rows (S) - 1)' * rate / n;
amplitude = hypot (S(:, 1), S(:, 2)) * 2 / n;   # a sine of amplitude A shows as A

[~, order] = sort (amplitude, "descend");
printf ("%d rows, frequencies 0 to %d Hz; the two strongest:\n", rows (S), frequency(end));
printf ("%6s %14s %14s %10s\n", "freq", "re", "im", "amplitude");
for k = order(1:2)'
  printf ("%6d %14.6f %14.6f %10.4f\n", frequency(k), S(k, 1), S(k, 2), amplitude(k));
endfor

## gnuplot draws without a display; its pngcairo terminal needs no Ghostscript.
warning ("off", "Octave:gnuplot-graphics");
warning ("off", "print:nogs");
graphics_toolkit ("gnuplot");
figure_handle = figure ("visible", "off");
plot (frequency, amplitude);
xlabel ("frequency (Hz)");
ylabel ("amplitude");
title ("FFT of sin(2\\pi 50 t) + 0.5 sin(2\\pi 120 t) + noise");
print (figure_handle, "-dpngcairo", "-S800,450", picture);
close (figure_handle);
printf ("picture: %s\n", picture);
