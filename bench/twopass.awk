# Mean and Type A uncertainty of the mean, two passes over the values kept in memory.
{ x[NR] = $1; s += $1 }
END {
    n = NR; m = s / n
    for (i = 1; i <= n; i++) { d = x[i] - m; q += d * d }
    printf "%.6f %.6f\n", m, sqrt(q / n / (n - 1))
}
